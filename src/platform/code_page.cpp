/*
 * Converts text one character at a time, with UTF-8 as the common form between any two code pages.
 * ASCII is copied directly; other characters are cut off by takeCharacter and, for a single-byte
 * target, looked up in that page's table. The tables are filled from iconv on first use and only
 * read afterwards, so conversions need no lock.
 */
#include "platform/code_page.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

#include <iconv.h>

namespace nolta::platform {
namespace {

constexpr std::string_view kUnknown = "?";
constexpr unsigned kFirstNonAscii = 0x80;

bool isAscii(char c)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass as ASCII without the
    // cast.
    return static_cast<unsigned char>(c) < kFirstNonAscii;
}

/// The upper half of a single-byte code page. It is read from iconv once, and then serves any thread.
class CharacterTable {
public:
    explicit CharacterTable(const char* name)
    {
        iconv_t converter = iconv_open("UTF-8", name);
        // iconv_open reports failure as -1, not null. The table then stays empty, isLoaded is
        // false and lookups give '?'.
        if (reinterpret_cast<std::intptr_t>(converter) == -1)
            return;
        for (unsigned byte = kFirstNonAscii; byte < characters_.size(); ++byte)
            learn(converter, static_cast<char>(byte));
        iconv_close(converter);
    }

    bool isLoaded() const { return !bytes_.empty(); }

    std::string_view toUtf8(char byte) const
    {
        const std::string& character = characters_[static_cast<unsigned char>(byte)];
        return character.empty() ? kUnknown : character;
    }

    char fromUtf8(std::string_view character) const
    {
        const auto found = bytes_.find(character);
        return found == bytes_.end() ? kUnknown.front() : found->second;
    }

private:
    void learn(iconv_t converter, char byte)
    {
        std::array<char, 4> utf8{};
        char* input = &byte;
        char* output = utf8.data();
        std::size_t inputLeft = 1;
        std::size_t outputLeft = utf8.size();
        if (iconv(converter, &input, &inputLeft, &output, &outputLeft) != 0)
            return;
        // The key is a view into the string in characters_, so that string must not change
        // afterwards, and a copied table would hold views into the original.
        bytes_[characters_[static_cast<unsigned char>(byte)].assign(utf8.data(), output)] = byte;
    }

    std::array<std::string, 256> characters_;
    std::unordered_map<std::string_view, char> bytes_;
};

const CharacterTable& tableOf(CodePage codePage)
{
    static const CharacterTable cp852("CP852");
    static const CharacterTable cp1250("CP1250");
    return codePage == CodePage::Cp852 ? cp852 : cp1250;
}

/// The length of the multi-byte UTF-8 sequence that `text` begins with; 0 when it is malformed.
std::size_t sequenceLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    // Leads below 0xC2 are continuation bytes or begin an overlong form; from 0xF5 on they would
    // exceed Unicode's range. For example, 0xC5 0x88 has length 2, but a lone 0xC5 at the end
    // gives 0.
    const std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || length > text.size())
        return 0;
    const auto isContinuation = [](char c) { return (c & 0xC0) == 0x80; };
    return std::ranges::all_of(text.substr(1, length - 1), isContinuation) ? length : 0;
}

/// Removes the first character, which is not ASCII, from `text` and returns it as UTF-8.
std::string_view takeCharacter(std::string_view& text, CodePage codePage)
{
    const std::size_t length = codePage == CodePage::Utf8 ? sequenceLength(text) : 1;
    const std::string_view bytes = text.substr(0, std::max<std::size_t>(length, 1));
    text.remove_prefix(bytes.size());
    if (length == 0)
        return kUnknown;
    return codePage == CodePage::Utf8 ? bytes : tableOf(codePage).toUtf8(bytes.front());
}

}  // namespace

std::string convertText(std::string_view text, CodePage from, CodePage to)
{
    std::string converted;
    converted.reserve(text.size());
    while (!text.empty()) {
        if (isAscii(text.front())) {
            converted += text.front();
            text.remove_prefix(1);
        } else if (to == CodePage::Utf8) {
            converted += takeCharacter(text, from);
        } else {
            // For example, 0xE5 in CP852 becomes the UTF-8 bytes 0xC5 0x88, and these are found as
            // 0xF2 in CP1250.
            converted += tableOf(to).fromUtf8(takeCharacter(text, from));
        }
    }
    return converted;
}

bool isUtf8(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t length = isAscii(text.front()) ? 1 : sequenceLength(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

bool canConvert(CodePage codePage)
{
    return codePage == CodePage::Utf8 || tableOf(codePage).isLoaded();
}

}  // namespace nolta::platform
