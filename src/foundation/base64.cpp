/*
 * Converts between bytes and Base64 text by passing bits through a small buffer: encoding takes in
 * 8 and gives out 6 at a time, decoding the reverse. The digit table is derived from the alphabet,
 * so both directions agree.
 */
#include "foundation/base64.h"

#include <algorithm>
#include <array>

namespace nolta {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNoDigit = -1;

constexpr auto kDigitValues = [] {
    std::array<int, 256> values{};
    values.fill(kNoDigit);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        values[kAlphabet[i]] = static_cast<int>(i);
    return values;
}();

}  // namespace

std::string base64Encode(std::string_view bytes)
{
    std::string text;
    unsigned buffer = 0;
    int bits = 0;
    for (const unsigned char byte : bytes) {
        buffer = buffer << 8 | byte;
        // Old bits stay in the buffer above the pending ones; the mask removes them.
        for (bits += 8; bits >= 6; bits -= 6)
            text += kAlphabet[buffer >> (bits - 6) & 0x3F];
    }
    // Left-over bits are filled up with zeros on the right. The single byte 0x41 gives 'Q', then
    // its last two bits shifted by 4 give 'Q' again, and padding makes "QQ==".
    if (bits > 0)
        text += kAlphabet[buffer << (6 - bits) & 0x3F];
    return text.append((4 - text.size() % 4) % 4, '=');
}

std::string base64Decode(std::string_view text)
{
    std::string bytes;
    unsigned buffer = 0;
    int bits = 0;
    for (const unsigned char c : text) {
        if (kDigitValues[c] == kNoDigit)
            break;
        buffer = buffer << 6 | kDigitValues[c];
        // The cast keeps the low 8 bits. Fewer than 8 bits left at the end are dropped, such as
        // the 4 zeros after "QQ".
        for (bits += 6; bits >= 8; bits -= 8)
            bytes += static_cast<char>(buffer >> (bits - 8));
    }
    return bytes;
}

bool isBase64(std::string_view text)
{
    // An empty text passes.
    return text.size() % 4 == 0 &&
           std::ranges::all_of(text, [](unsigned char c) { return c == '=' || kDigitValues[c] != kNoDigit; });
}

}  // namespace nolta
