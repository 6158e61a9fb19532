#include "ekasa/client/registration_result.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "ekasa/client/envelope.h"
#include "ekasa/client/xml.h"
#include "foundation/date_time.h"

namespace nolta::EKasa {
namespace {

constexpr std::array kOfflineCodes = {-1, 200, 500, 502};
constexpr std::array kCurableCodes = {-2, -103, -104, -105, -106, -107, -108, -109, -110, -132};

bool isAmong(int code, const auto& codes)
{
    return std::ranges::find(codes, code) != codes.end();
}

char lowerCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (lowerCase(c) >= 'a' && lowerCase(c) <= 'f');
}

/// The till's own code for an answer that cannot be read. eKasa never sends it, so in a fault it is no refusal but a
/// fault without a usable code; the codes below -10000 are never taken for refusals either.
constexpr int kUnreadableAnswer = -1018;

/// The POS gets the code in 16 bits, and takes 1 for success.
bool isFailureCode(int code)
{
    return std::in_range<std::int16_t>(code) && code != RegistrationResult::kRegistered && code != 1 &&
           code != kUnreadableAnswer;
}

/// eKasa writes its codes as plain decimal integers. Anything else ("-100.5", "0x10", "+100", "-1e2") is no code,
/// however a number reader would take it.
std::optional<int> plainDecimal(std::string_view text)
{
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    constexpr std::size_t kMostDigits = 9;
    if (digits.empty() || digits.size() > kMostDigits ||
        !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    for (const char digit : digits)
        value = value * 10 + (digit - '0');
    return text.starts_with('-') ? -value : value;
}

}  // namespace

RegistrationResult::RegistrationResult(const Envelope& answer) : neverSent_(answer.wasNeverSent())
{
    const auto* response = dynamic_cast<const XmlResponse*>(&answer.body());
    if (!response) {
        setNotVerified();
        return;
    }

    const std::string processDate = response->header.attribute("ProcessDate").value();
    // The server may write its own zone's time: the books and the CHDU keep local ones.
    processDate_ = parseDateTimeToLocal(processDate.empty() ? answer.responseDate() : processDate);
    if (response->fault)
        readFault(*response);
    else
        readConfirmation(*response, answer.isLocation());
}

void RegistrationResult::readFault(const XmlResponse& response)
{
    const std::optional<int> code = plainDecimal(response.fault.attribute("ek:EkasaErrorCode").value());
    code_ = code && isFailureCode(*code) ? *code : kFaultWithoutCode;
    message_ = findElement("Text", response.fault).text().get();
}

void RegistrationResult::readConfirmation(const XmlResponse& response, bool isLocation)
{
    uuid_ = response.header.attribute("Uuid").value();
    requestUuid_ = response.header.attribute("RequestUuid").value();
    id_ = response.data.attribute("Id").value();

    // A location need not get an Id, but a page that is no SOAP message confirms nothing. An Id of another form
    // is no eKasa Id: printed and booked, it would send the customer to a document that does not exist.
    const bool confirmed = isLocation ? !response.body.empty() && (id_.empty() || isEkasaId(id_)) : isEkasaId(id_);
    if (!confirmed) {
        code_ = kMissingId;
        message_ = "Element ID nebol nájdený";
    }
}

void RegistrationResult::setNotVerified()
{
    id_ = uuid_ = requestUuid_ = "";
    code_ = kNotVerified;
    message_ = "Odpoveď sa nepodarilo overiť";
}

std::string RegistrationResult::idOrCode() const
{
    return isOkOrOffline() ? id_ : std::to_string(code_);
}

bool RegistrationResult::isOkOrOffline() const
{
    return code_ == kRegistered || !isOnline();
}

bool RegistrationResult::isOnline() const
{
    return !isAmong(code_, kOfflineCodes);
}

bool RegistrationResult::mustResend() const
{
    return isOkOrOffline() || isAmong(code_, kCurableCodes);
}

bool RegistrationResult::isRejection() const
{
    return isOnline() && code_ < kRegistered && code_ > kNotVerified;
}

bool isEkasaId(std::string_view id)
{
    constexpr std::size_t kDigits = 32;
    return id.size() == 2 + kDigits && lowerCase(id[0]) == 'o' && id[1] == '-' &&
           std::ranges::all_of(id.substr(2), isHexDigit);
}

bool isSameIdentifier(std::string_view one, std::string_view other)
{
    return std::ranges::equal(one, other, {}, lowerCase, lowerCase);
}

}  // namespace nolta::EKasa
