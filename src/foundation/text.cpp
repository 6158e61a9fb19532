/*
 * Converts, filters, trims and splits byte strings. The conversions are thin wrappers that fix the
 * code pages for `convertText`, while trimming and filtering go through `trimIf` and `keepIf`,
 * which take the rule as a predicate. Apart from the conversions, everything works byte by byte,
 * so lengths and widths are counts of bytes. Functions that return a `std::string_view` point into
 * the caller's text, which must outlive the result.
 */
#include "foundation/text.h"

#include <algorithm>
#include <iterator>

namespace nolta {
namespace {

using platform::CodePage;
using platform::convertText;

std::string_view trimIf(std::string_view text, auto isRemoved)
{
    while (!text.empty() && isRemoved(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isRemoved(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string keepIf(std::string_view text, auto isKept)
{
    std::string kept;
    std::ranges::copy_if(text, std::back_inserter(kept), isKept);
    return kept;
}

bool isInRanges(char c, std::string_view ranges)
{
    // Starts at 1 and stops before the last character, so a '-' always has a neighbour on both
    // sides. In "0-9a-f" the signs at 1 and 4 give the two ranges. A character outside a range is
    // not matched by itself: a single one is written as "x-x".
    for (std::size_t i = 1; i + 1 < ranges.size(); ++i) {
        if (ranges[i] == '-' && ranges[i - 1] <= c && c <= ranges[i + 1])
            return true;
    }
    return false;
}

}  // namespace

std::string ansiToCp852(std::string_view text)
{
    return convertText(text, CodePage::Cp1250, CodePage::Cp852);
}

std::string cp852ToAnsi(std::string_view text)
{
    return convertText(text, CodePage::Cp852, CodePage::Cp1250);
}

std::string utf8ToCp852(std::string_view text)
{
    return utf8ToCodePage(text, CodePage::Cp852);
}

std::string utf8ToCp1250(std::string_view text)
{
    return utf8ToCodePage(text, CodePage::Cp1250);
}

std::string cp1250ToUtf8(std::string_view text)
{
    return convertText(text, CodePage::Cp1250, CodePage::Utf8);
}

std::string utf8ToCodePage(std::string_view text, CodePage codePage)
{
    return convertText(text, CodePage::Utf8, codePage);
}

bool isDigits(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, isDigit);
}

bool matchesCharRanges(std::string_view text, std::string_view ranges)
{
    // True for an empty text, unlike `isDigits`.
    return std::ranges::all_of(text, [ranges](char c) { return isInRanges(c, ranges); });
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::string trim(std::string_view text)
{
    // The parameter is unsigned so that letters from 0x80 up do not turn negative and get trimmed
    // as if they were below 20.
    return std::string(trimIf(text, [](unsigned char c) { return c == ' ' || c < 20; }));
}

std::string_view trimWhitespace(std::string_view text)
{
    return trimIf(text, [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

std::string removeCharsBelow(std::string_view text, unsigned char minimum)
{
    // With a minimum of 32, the byte 0xE9 counts as -23 and goes. Even a minimum of 0 removes such
    // bytes.
    return keepIf(text, [minimum](char c) { return static_cast<signed char>(c) >= int{minimum}; });
}

std::string keepDigitsAndMinus(std::string_view text)
{
    return keepIf(text, [](char c) { return isDigit(c) || c == '-'; });
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    // An empty `from` would be found at 0 for ever, so it leaves the text unchanged. The search
    // resumes behind each match: "a" replaced by "aa" turns "aba" into "aabaa".
    for (std::size_t at = text.find(from); !from.empty() && at != std::string_view::npos; at = text.find(from)) {
        result.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    return result.append(text);
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        pieces.push_back(text.substr(0, text.find(separator)));
        // The last piece has no separator behind it, and the minimum keeps the step inside the
        // text. "a;b;" gives "a" and "b", ";a" gives an empty piece and "a", and an empty text
        // gives none.
        text.remove_prefix(std::min(pieces.back().size() + 1, text.size()));
    }
    return pieces;
}

std::string repeatChar(int count, char c)
{
    // A negative count would otherwise turn into an enormous size.
    return std::string(std::max(count, 0), c);
}

std::string padRight(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.resize(width, ' ');
    return text;
}

std::string wrapLines(std::string_view text, int width)
{
    std::string wrapped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        wrapped += text[i];
        // The width is tested before the division, so 0 or less means no wrapping. A full last
        // line gets its break too: "abcdef" at width 3 becomes "abc", CR LF, "def", CR LF. Line
        // breaks already in the text count as ordinary characters.
        if (i > 0 && width > 0 && (i + 1) % width == 0)
            wrapped += "\r\n";
    }
    return wrapped;
}

}  // namespace nolta
