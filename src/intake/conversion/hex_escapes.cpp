/*
 * Turns bytes spelled in hexadecimal back into bytes, in two notations that share leadingHexByte:
 * "0x1B" and "~1B". A spelling that is not valid stays in the text as written.
 */
#include "intake/conversion/hex_escapes.h"

#include <charconv>

#include "foundation/text.h"

namespace nolta::qm3100::dal {

std::optional<char> leadingHexByte(std::string_view text)
{
    if (text.size() < 2)
        return std::nullopt;
    const char* const end = text.data() + 2;
    unsigned char byte = 0;
    // Parsing stops at the first character that is no digit: "1G" ends one short of `end` and is
    // refused. Two digits always fit the byte.
    if (std::from_chars(text.data(), end, byte, 16).ptr != end)
        return std::nullopt;
    return static_cast<char>(byte);
}

std::string parseHexEscapes(std::string_view text)
{
    constexpr std::string_view kPrefix = "0x";
    constexpr std::size_t kEscapeSize = 4;

    std::string bytes;
    for (;;) {
        const std::size_t start = text.find(kPrefix);
        if (start == std::string_view::npos || text.size() - start < kEscapeSize)
            return bytes + ansiToCp852(text);

        const std::string_view escape = text.substr(start, kEscapeSize);
        // Only the text between escapes changes code page; the escaped bytes are added untouched.
        bytes += ansiToCp852(text.substr(0, start));
        text.remove_prefix(start + kEscapeSize);
        if (const auto byte = leadingHexByte(escape.substr(kPrefix.size()))) {
            bytes += *byte;
            if (text.starts_with(','))
                text.remove_prefix(1);
        } else {
            bytes += escape;
        }
    }
}

std::string decodeHexEscapes(std::string_view text)
{
    std::string bytes;
    while (!text.empty()) {
        // "~1B" takes three characters for one byte; in "~ZZ" only the '~' is copied and reading
        // goes on behind it.
        const auto byte = text.front() == '~' ? leadingHexByte(text.substr(1)) : std::nullopt;
        bytes += byte.value_or(text.front());
        text.remove_prefix(byte ? 3 : 1);
    }
    return bytes;
}

}  // namespace nolta::qm3100::dal
