/*
 * Takes the CHDU's information answer apart by fixed offsets and shows the result as text. The
 * constructor fills the fields in two stages, the short form first and the rest only if the answer
 * is long enough. Fields it does not reach keep their defaults, and isValid and hasErrorReceipt
 * rely on that to tell known from missing. The hexadecimal helpers turn raw bytes into readable
 * digits.
 */
#include "devices/chdu/info.h"

#include <iomanip>
#include <sstream>

#include <fmt/format.h>

#include "foundation/bytes.h"
#include "platform/code_page.h"

namespace nolta::CHDU {

namespace {

// One status byte, 16 for the serial number, 8 and 8 for the capacities, then 6, 12 and 12 for the
// texts make 63.
constexpr std::size_t kShortFormSize = 63;
// The fields before the processor version end at byte 97, so 98 means that at least one byte of
// the version is there.
constexpr std::size_t kSmallestLongForm = 98;

// Takes a field up to its first NUL, or whole if it has none. A field that runs past the end of
// the answer is cut short, but an offset beyond the end would throw.
std::string textField(std::string_view answer, std::size_t offset, std::size_t size)
{
    const std::string_view field = answer.substr(offset, size);
    return std::string(field.substr(0, field.find('\0')));
}

/// Reads YYYYMMDD as far as it makes sense.
std::tm dateField(std::string_view digits)
{
    std::tm date{};
    // Spaces part the digits for get_time: "20240307" is read as "2024 03 07". At least six
    // characters are needed, or substr throws.
    std::istringstream text(fmt::format("{} {} {}", digits.substr(0, 4), digits.substr(4, 2), digits.substr(6, 2)));
    text >> std::get_time(&date, "%Y %m %d");
    return date;
}

}  // namespace

Info::Info(std::string_view answer)
{
    if (answer.size() < kShortFormSize)
        return;
    status = answer[0];
    serialNumber = textField(answer, 1, 16);
    // The two sizes take eight bytes each, from 17 and from 25, which leads up to the version at
    // 33.
    capacity = bytesToUInt64BE(answer.substr(17));
    freeCapacity = bytesToUInt64BE(answer.substr(25));
    chduVersion = textField(answer, 33, 6);
    model = textField(answer, 39, 12);
    lastReceipt = textField(answer, 51, 12);

    if (answer.size() < kSmallestLongForm)
        return;
    lastProcessDate = dateField(answer.substr(63, 8));
    // Kept with its NULs, unlike the text fields, because hasErrorReceipt looks for any other byte
    // among them.
    lastErrorReceipt = answer.substr(71, 22);
    offlineCount = static_cast<int>(bytesToUInt32BE(answer.substr(93)));
    processorVersion = textField(answer, 97, 16);
}

bool Info::isValid() const
{
    return !model.empty() && !serialNumber.empty() && !chduVersion.empty() && !lastReceipt.empty();
}

bool Info::hasErrorReceipt() const
{
    return lastErrorReceipt.find_first_not_of('\0') != std::string::npos;
}

std::string Info::toText() const
{
    std::ostringstream text;
    text << "Model:\t\t" << model << "\r\n";
    text << "Serial number:\t" << toGroupedHex(serialNumber) << "\r\n";
    text << "Verzia CHDU:\t" << chduVersion << "\r\n";
    text << "Verzia uProc:\t" << processorVersion << "\r\n";
    text << "Kapacita:\t" << capacity << " KB\r\n";
    text << "Voľná kapacita:\t"_cp1250 << freeCapacity << " KB\r\n\n";
    text << "Last receipt:\t" << lastReceipt << "\r\n";
    text << "Last Process Date:\t" << std::put_time(&lastProcessDate, "%Y-%m-%d") << "\r\n";
    text << "Offline Count:\t" << offlineCount << "\r\n";
    text << "Last Error Receipt:\t" << (lastErrorReceipt.starts_with('\0') ? "" : lastErrorReceipt);
    return text.str();
}

std::string toHexText(const Info& info)
{
    std::string text;
    for (const char byte : info.serialNumber)
        text += fmt::format("{:02x}", static_cast<unsigned char>(byte));
    return text;
}

std::string toGroupedHex(std::string_view bytes)
{
    std::string text;
    // The dash goes before bytes 4, 8 and so on, never at the end: 01 AB 02 03 FF becomes
    // "01AB0203-FF".
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text += fmt::format("{}{:02X}", i > 0 && i % 4 == 0 ? "-" : "", static_cast<unsigned char>(bytes[i]));
    return text;
}

}  // namespace nolta::CHDU
