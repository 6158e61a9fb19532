#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace nolta {

// "ANSI" is code page 1250. A character that the target lacks becomes '?'.
std::string ansiToCp852(std::string_view text);
std::string cp852ToAnsi(std::string_view text);
std::string utf8ToCp852(std::string_view text);
std::string utf8ToCp1250(std::string_view text);
std::string cp1250ToUtf8(std::string_view text);
std::string utf8ToCodePage(std::string_view text, platform::CodePage codePage);

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// The bytes 0x00 to 0x1F, and DEL. Whatever drops one from a text drops them all, so that paper, books and eKasa
/// hold the same text.
constexpr bool isControlByte(char c)
{
    return static_cast<unsigned char>(c) < ' ' || c == '\x7F';
}

/// Not empty, and nothing but digits.
bool isDigits(std::string_view text);

/// Every character lies in one of the ranges, which are written as in "0-9a-f".
bool matchesCharRanges(std::string_view text, std::string_view ranges);

bool contains(std::string_view text, std::string_view part);

constexpr bool isOneOf(char c, std::string_view set)
{
    return set.find(c) != std::string_view::npos;
}

/// Without blanks and bytes below 20 (decimal) at either end.
std::string trim(std::string_view text);

/// Without blanks, tabs and line ends at either end.
std::string_view trimWhitespace(std::string_view text);

/// Bytes are compared as signed, so those from 0x80 up are removed too.
std::string removeCharsBelow(std::string_view text, unsigned char minimum);

std::string keepDigitsAndMinus(std::string_view text);

/// With every occurrence of `from` replaced; what was put in is not searched again.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

/// The pieces between the separators, as views into `text`. A separator at the very end starts no further piece.
std::vector<std::string_view> split(std::string_view text, char separator);

/// Empty for a count of 0 or less.
std::string repeatChar(int count, char c);

/// Filled with blanks to `width` bytes; a longer text stays whole. fmt would count the bytes as UTF-8.
std::string padRight(std::string text, std::size_t width);

/// With CR LF after every `width` characters.
std::string wrapLines(std::string_view text, int width);

}  // namespace nolta
