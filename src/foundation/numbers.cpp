/*
 * Rounds, formats and reads numbers. The readers share one pattern: they first filter the typed
 * text down to the characters of a number and then convert what is left, so that blanks or a
 * currency name do no harm. They differ in how they treat what is left over: `digitsToInt` raises,
 * while the two decimal readers make the best of it.
 */
#include "foundation/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <stdexcept>
#include <utility>

#include <fmt/core.h>

#include "foundation/text.h"

namespace nolta {
namespace {

constexpr double kResidue = 5e-07;

// Takes an int so that a `char16_t` key arrives whole. Cut down to a char, U+012E would pass for
// '.'.
bool isDecimalMark(int c)
{
    return c == '.' || c == ',';
}

double leadingDouble(std::string_view text)
{
    // Stays 0 when the conversion fails, as for an empty text or a lone minus sign.
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return value;
}

}  // namespace

bool isZero(double value)
{
    return std::abs(value) < kResidue;
}

double roundToCents(double amount)
{
    // 1.005 is stored slightly below its value and would round to 1.00. The residue lifts it to
    // 1.0050005, which gives 1.01; `copysign` makes -1.005 give -1.01 likewise.
    return std::round((amount + std::copysign(kResidue, amount)) * 100) / 100;
}

std::string formatFixed(double value, int decimals)
{
    return fmt::format("{:.{}f}", value, std::max(decimals, 0));
}

std::string formatAmount(double amount)
{
    return formatFixed(isZero(amount) ? 0 : amount, 2);
}

int stringToInt(std::string_view text)
{
    return std::stoi(std::string(text));
}

std::optional<int> leadingInt(std::string_view text)
{
    try {
        return stringToInt(text);
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

std::uint32_t digitsToInt(std::string_view text)
{
    // The minus sign is kept so that "-5" is refused below instead of being read as 5. "12 345"
    // becomes 12345.
    const std::string digits = keepDigitsAndMinus(text);
    if (digits.empty())
        return 0;
    std::uint32_t value = 0;
    if (!isDigits(digits) || std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc())
        throw std::invalid_argument(fmt::format("'{}' is not a valid number", digits));
    return value;
}

// A later decimal mark is dropped and its digits join on, so "1.2.3" reads as 1.23 and "1 234,50"
// as 1234.5.
double parseDecimal(std::string_view text)
{
    std::string number;
    bool hasPoint = false;
    for (const char c : text) {
        if (isDigit(c) || (c == '-' && number.empty()))
            number += c;
        else if (isDecimalMark(c) && !std::exchange(hasPoint, true))
            number += '.';
    }
    return leadingDouble(number);
}

// Every decimal mark is kept, so the conversion stops at the second one and "1.2.3" reads as 1.2.
// The first minus sign is kept wherever it stands: "5-3" reads as 5.
double parseDouble(std::string_view text)
{
    std::string number;
    bool hasMinus = false;
    for (const char c : text) {
        if (isDigit(c) || (c == '-' && !std::exchange(hasMinus, true)))
            number += c;
        else if (isDecimalMark(c))
            number += '.';
    }
    return leadingDouble(number);
}

std::string commaToDot(std::string text)
{
    if (const std::size_t comma = text.find(','); comma != std::string::npos)
        text[comma] = '.';
    return text;
}

bool isDecimalKey(char16_t& key, char16_t separator)
{
    if (!isDecimalMark(key))
        return key >= u'0' && key <= u'9';
    key = separator;
    return true;
}

bool isEditKey(char16_t key)
{
    return std::u16string_view(u"\b\t\r%'-.").find(key) != std::u16string_view::npos;
}

int randomInRange(int low, int high)
{
    // One generator for each thread, so that callers need no lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    // Requires `low` <= `high`.
    return std::uniform_int_distribution(low, high)(generator);
}

}  // namespace nolta
