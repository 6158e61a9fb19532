/*
 * Edits amounts that are kept as text, mostly their sign, and lays out lines whose amount ends at
 * the right edge. Only amountField starts from a number; the other functions move characters and
 * leave digits and decimal separator as they stand.
 */
#include "intake/conversion/amount_text.h"

#include <cmath>

#include <fmt/format.h>

#include "foundation/text.h"

namespace nolta::qm3100::dal {
namespace {

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kCurrency = " EUR";
constexpr double kHalfCent = 0.005;

}  // namespace

std::string withoutMinus(std::string_view text)
{
    return replaceAll(text, "-", " ");
}

std::string withMinus(std::string_view text)
{
    std::string result(text);
    const std::size_t digit = text.find_first_of(kDigits);
    const std::size_t minus = text.find('-');
    // npos is the largest size_t, so a text without a minus passes on to the edits below.
    if (digit == std::string_view::npos || minus < digit)
        return result;

    // Overwriting the blank keeps the width: "  12.50" becomes " -12.50", while "12.50" has no
    // blank to give and grows to "-12.50".
    if (digit > 0 && text[digit - 1] == ' ')
        result[digit - 1] = '-';
    else if (minus == std::string_view::npos)
        result.insert(digit, 1, '-');
    return result;
}

std::string forceNegative(std::string_view text)
{
    return fmt::format("{}{}", contains(text, "-") ? "" : "-", trimWhitespace(text));
}

std::string_view stripTrailingNonDigits(std::string_view text)
{
    const std::size_t lastDigit = text.find_last_of(kDigits);
    return lastDigit == std::string_view::npos ? std::string_view() : text.substr(0, lastDigit + 1);
}

std::string amountField(double amount, int width)
{
    // Without the zero, -0.004 would round to "-0.00".
    return fmt::format("{:{}.2f}", std::abs(amount) < kHalfCent ? 0 : amount, width);
}

std::string amountLine(std::string_view label, std::string_view amount, int width)
{
    const auto used = static_cast<int>(label.size() + amount.size() + kCurrency.size());
    return fmt::format("{}{}{}{}\r\n", label, repeatChar(width - used, ' '), amount, kCurrency);
}

}  // namespace nolta::qm3100::dal
