#include "ekasa/client/client.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "ekasa/client/answered_request.h"
#include "ekasa/client/message_files.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/client/request_header.h"
#include "ekasa/client/request_signer.h"
#include "ekasa/client/xml.h"
#include "ekasa/model/receipt_data.h"
#include "ekasa/model/soap_fault.h"
#include "ekasa/model/timestamp.h"
#include "foundation/constants.h"
#include "foundation/errors.h"
#include "foundation/log.h"
#include "platform/code_page.h"

namespace nolta::EKasa {
namespace {

constexpr std::chrono::milliseconds kShortestTimeout = std::chrono::seconds(2);

void writeReceipt(pugi::xml_node data, const ReceiptData& receipt, const Identity& identity)
{
    appendAttributes(data, receipt.vatAttributes(identity.hasIcDph()));
    appendAttributes(data, identityAttributes(identity));
    if (listsItems(receipt.receiptType()) && !receipt.items().empty())
        receipt.writeItems(appendElement(data, kEkasaItems), identity.hasIcDph());
}

void writeLocation(pugi::xml_node data, const Location& location, const Identity& identity)
{
    appendAttributes(data, {{"Dic", identity.dic()},
                            {"CashRegisterCode", identity.organizationUnit().cashRegisterCode()},
                            {"CreateDate", ekasaTimestamp()}});
    const pugi::xml_node place =
        appendElement(appendElement(data, kEkasaLocation), location.tagName(), location.attributes());
    if (const auto* other = dynamic_cast<const Other*>(&location))
        place.text().set(other->text().c_str());
}

/// The server sends its own faults with status 400. For every other failure we write one in its place.
bool isFromServer(const HttpResult& result)
{
    return result.statusCode == HttpResult::kAnswered || result.statusCode == kHttpBadRequest;
}

std::string answerText(const HttpResult& result)
{
    return isFromServer(result) ? result.text : soapFaultText(result.statusCode, result.text);
}

/// `said` follows "Odpoveď", in code page 1250: the message log has it so, and the error log with the request named.
[[noreturn]] void throwInDoubt(const HttpResult& result, std::string_view asked, const std::string& said)
{
    LogLocator::get()->log(errc::kUnknownResponse,
                           "Odpoveď, ktorá prišla na požiadavku "_cp1250 + std::string(asked) + ", " + said);
    throw UnknownResponseException(result.text, "Odpoveď "_cp1250 + said);
}

/// A proxy, a cache or a server fault may hand back the answer to another request. Such an answer says nothing of
/// this one, which may or may not be registered, just as after an answer that cannot be read; this holds for a
/// fault as much as for a confirmation. An answer that would confirm the document must therefore name this request;
/// one that confirms nothing (a fault, a refusal page) is read as it is, unless it names another request or holds a
/// header that names none. The server sends its faults with status 400, so a confirmation under that status
/// contradicts itself and confirms nothing.
void requireAnswerTo(const Envelope& request, const Envelope& response, const HttpResult& result)
{
    const auto* answer = dynamic_cast<const XmlResponse*>(&response.body());
    if (!answer)
        return;
    const std::string_view asked = request.body().header.attribute("Uuid").value();
    if (const std::optional<Unanswered> unanswered = whyNoWordOn(asked, *answer))
        throwInDoubt(result, asked, unanswered->said);
    const std::string_view answered = answer->header.attribute("RequestUuid").value();
    const RegistrationResult said(response);
    if (said.code() == RegistrationResult::kMissingId && !said.id().empty()) {
        // The server may hold the document under an Id that was garbled on the way, so it confirms nothing and
        // refuses nothing either.
        throwInDoubt(result, asked, "dáva Id, ktoré nemá tvar Id eKasy: "_cp1250 + said.id());
    }
    if (said.code() != RegistrationResult::kRegistered)
        return;
    if (result.statusCode == kHttpBadRequest)
        throwInDoubt(result, asked, "so stavom HTTP 400 by doklad potvrdila"_cp1250);
    if (answered.empty())
        throwInDoubt(result, asked, "by doklad potvrdila, ale nemenuje jeho požiadavku"_cp1250);
}

}  // namespace

void Client::setTimeout(std::chrono::milliseconds timeout)
{
    http_.setTimeout(std::max(timeout, kShortestTimeout));
}

const Identity& Client::requireIdentity() const
{
    if (!identity_)
        throw std::runtime_error("corpBody is not set");
    return *identity_;
}

std::unique_ptr<Envelope> Client::buildReceiptRequest(const ReceiptData& receipt, const OpenSSL::Pkcs12& keyStore) const
{
    const Identity& identity = requireIdentity();
    auto request = Envelope::create(MessageKind::ReceiptRequest);
    writeReceipt(request->body().data, receipt, identity);
    appendAttributes(request->body().header, headerAttributes(identity));
    appendAttributes(request->body().header, {{"Exception", exception_ ? "true" : "false"},
                                              {"SendingCount", std::to_string(receipt.sendingCount())}});

    const RequestSigner signer(keyStore);
    signer.writeValidationCode(*request);
    signer.signEnvelope(*request);
    return request;
}

std::unique_ptr<Envelope> Client::buildLocationRequest(const Location& location, const OpenSSL::Pkcs12& keyStore) const
{
    const Identity& identity = requireIdentity();
    auto request = Envelope::create(MessageKind::LocationRequest);
    appendAttributes(request->body().header, headerAttributes(identity));
    appendAttributes(request->body().header, {{"SendingCount", std::to_string(location.sendingCount())}});
    writeLocation(request->body().data, location, identity);

    RequestSigner(keyStore).signEnvelope(*request);
    return request;
}

std::unique_ptr<Envelope> Client::send(const Envelope& request, std::string_view address)
{
    ensureMessageStore();
    const HttpResult result = http_.post(address, request.toString());

    auto response = Envelope::create(request.kind());
    if (!response->loadResponse(answerText(result)))
        throw UnknownResponseException(result.text, "Odpoveď nie je XML"_cp1250);
    requireAnswerTo(request, *response, result);
    response->setResponseDate(http_.responseDate());
    if (!isFromServer(result))
        response->setPage(result.page);
    if (result.neverSent)
        response->markNeverSent();
    return response;
}

std::optional<std::tm> Client::serverTime(std::string_view address)
{
    const HttpOptionsResult result = http_.options(address);
    return result.statusCode == kHttpOk ? std::optional(result.date) : std::nullopt;
}

}  // namespace nolta::EKasa
