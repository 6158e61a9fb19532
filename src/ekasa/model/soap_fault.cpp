/*
 * Builds the Fault as text and makes the message fit into it. The message is walked one UTF-8
 * character at a time: each is measured, then copied, escaped or dropped.
 */
#include "ekasa/model/soap_fault.h"

#include <bit>

#include <fmt/format.h>

#include "ekasa/model/vocabulary.h"

namespace nolta::EKasa {
namespace {

constexpr bool isXmlCharacter(char32_t c)
{
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

/// The length of the UTF-8 character that the text begins with; 0 when it is malformed or one that XML forbids.
std::size_t xmlCharacterLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    const auto length = static_cast<std::size_t>(std::countl_one(lead));
    if (length == 0)
        return isXmlCharacter(lead) ? 1 : 0;
    // A count of 1 marks a continuation byte with no lead before it; the size test catches a
    // character cut off at the end.
    if (length == 1 || length > 4 || length > text.size())
        return 0;

    // Keeps the payload bits of the lead byte: for C3 A9 the mask is 1F, which leaves 3, and the
    // second byte completes it to E9.
    char32_t character = lead & (0x7FU >> length);
    for (const char byte : text.substr(1, length - 1)) {
        if ((byte & 0xC0) != 0x80)
            return 0;
        character = character << 6 | (byte & 0x3F);
    }
    // Overlong forms are refused: C0 80 decodes to 0, which needs one byte and not two.
    const std::size_t shortestLength = character < 0x80 ? 1 : character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
    return length == shortestLength && isXmlCharacter(character) ? length : 0;
}

std::string_view escaped(std::string_view character)
{
    if (character == "&")
        return "&amp;";
    if (character == "<")
        return "&lt;";
    return character == ">" ? "&gt;" : character;
}

std::string asXmlText(std::string_view text)
{
    std::string xml;
    while (!text.empty()) {
        const std::size_t length = xmlCharacterLength(text);
        xml += escaped(text.substr(0, length));
        // A refused character has length 0, yet one byte must go or the loop would never end. The
        // bytes after it are then tested afresh.
        text.remove_prefix(std::max<std::size_t>(length, 1));
    }
    return xml;
}

}  // namespace

std::string soapFaultText(int code, std::string_view message)
{
    return fmt::format(R"(<env:Fault xmlns:env="{}" xmlns:ek="{}" ek:EkasaErrorCode="{}">)"
                       R"(<env:Code><env:Value>env:Sender</env:Value></env:Code>)"
                       R"(<env:Reason><env:Text xml:lang="sk-SK">{}</env:Text></env:Reason>)"
                       R"(</env:Fault>)",
                       kSoapNamespace, kEkasaNamespace, code, asXmlText(message));
}

}  // namespace nolta::EKasa
