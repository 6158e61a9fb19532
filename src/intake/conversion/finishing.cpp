#include "intake/conversion/finishing.h"

#include "foundation/bytes.h"
#include "foundation/escape_codes.h"
#include "foundation/text.h"

namespace nolta::qm3100::dal {
namespace {

constexpr std::size_t kMaxPlaceholderSize = 10;
constexpr std::size_t kPrefixSize = 4;
constexpr std::size_t kPaddingSize = 40;
constexpr int kVoidLineWidth = 40;
constexpr int kLinesBetweenNotices = 2;

/// The notices break the eKasa block up, so it is found again by this much of its start.
constexpr std::size_t kEkasaBlockStartSize = 20;

void appendEnding(std::string& document, std::string_view ekasaText, std::string_view footer)
{
    document.append(ekasaText).append(footer).append(kPaddingSize, '\0');
}

std::string positionPrefix(std::size_t start, std::size_t end)
{
    return uint16ToBytesBE(static_cast<std::uint16_t>(start)) + uint16ToBytesBE(static_cast<std::uint16_t>(end));
}

/// In a long text the 16-bit offsets have wrapped around, and the eKasa block is at the last place that fits them.
std::size_t unwrapped(std::size_t offset, std::string_view text)
{
    constexpr std::size_t kOffsetRange = 0x10000;
    return text.size() - (text.size() - offset) % kOffsetRange;
}

/// Also breaks long lines and drops tabs, so that no stretch of the paper goes without a notice.
std::string withVoidNotices(std::string_view text)
{
    static const std::string kVoidDocumentLine = kEscFont0 + utf8ToCp852("      N E P L A T N Ý   D O K L A D\r\n");
    std::string result;
    int lines = 0;
    int column = 0;
    for (const char c : text) {
        if (!isControlByte(c))
            ++column;
        if (c == '\n' || column > kVoidLineWidth) {
            column = 0;
            const bool noticeDue = ++lines % kLinesBetweenNotices == 0;
            result += c == '\n' && !noticeDue ? "\n" : "\r\n";
            if (noticeDue)
                result += kVoidDocumentLine;
        }
        if (c != '\n' && c != '\t')
            result += c;
    }
    return result;
}

}  // namespace

bool isEkasaBlock(std::string_view ekasaText)
{
    return ekasaText.size() > kMaxPlaceholderSize;
}

std::string finishDocument(std::string document, std::string_view ekasaText, std::string_view footer)
{
    const std::size_t start = document.size();
    appendEnding(document, ekasaText, footer);
    return positionPrefix(start, start + ekasaText.size()) + document;
}

std::string finishVoidDocument(std::string document, std::string_view ekasaText, std::string_view footer)
{
    appendEnding(document, ekasaText, footer);
    const std::string text = withVoidNotices(document);
    return positionPrefix(text.rfind(ekasaText.substr(0, kEkasaBlockStartSize)), text.size()) + text;
}

TextAroundEkasaBlock splitAtEkasaBlock(std::string_view printout)
{
    if (printout.size() < kPrefixSize)
        return {};
    const std::size_t start = bytesToUInt16BE(printout);
    const std::size_t end = bytesToUInt16BE(printout.substr(2));
    const std::string_view text = printout.substr(kPrefixSize);
    if (start == 0 || end == 0 || start == end || start > text.size() || end > text.size())
        return {.head = text, .tail = {}};
    return {.head = text.substr(0, unwrapped(start, text)), .tail = text.substr(unwrapped(end, text))};
}

}  // namespace nolta::qm3100::dal
