#pragma once

#include <string>
#include <string_view>

namespace nolta::qm3100::dal {

// An amount is printed as the job wrote it, with its own padding and decimal separator. Only its sign is put right.

/// Turns every '-' into a blank.
std::string withoutMinus(std::string_view text);

/// Puts a '-' in front of the number, in place of a blank where there is one, unless the number has a sign already.
std::string withMinus(std::string_view text);

/// Drops the padding, and starts the text with '-' unless it holds one.
std::string forceNegative(std::string_view text);

/// "12.50 EUR" gives "12.50"; a text without digits gives nothing.
std::string_view stripTrailingNonDigits(std::string_view text);

/// A computed amount with two decimals, right-aligned; never "-0.00".
std::string amountField(double amount, int width);

/// The label, then the amount and " EUR" ending at column `width`, and CR LF. Nothing is cut to fit.
std::string amountLine(std::string_view label, std::string_view amount, int width);

}  // namespace nolta::qm3100::dal
