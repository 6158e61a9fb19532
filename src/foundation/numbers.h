#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Nothing here depends on the locale.

namespace nolta {

/// True for what is only the residue of floating-point arithmetic.
bool isZero(double value);

/// To the nearest cent. Half a cent goes away from zero, on whichever side of it its binary form lies.
double roundToCents(double amount);

std::string formatFixed(double value, int decimals);

/// A sum of money with two decimals. What `isZero` is written as "0.00", never with a minus sign.
std::string formatAmount(double amount);

/// `std::stoi` in base 10, with its exceptions.
int stringToInt(std::string_view text);

/// What `stringToInt` reads, or nothing where it would raise.
std::optional<int> leadingInt(std::string_view text);

/// The digits of a typed text as a number, 0 when there are none.
/// Raises `std::invalid_argument` for a minus sign or a number beyond 32 bits.
std::uint32_t digitsToInt(std::string_view text);

/// Reads a typed number: the first '.' or ',' is the decimal point, and what does not fit is skipped. 0 for none.
double parseDecimal(std::string_view text);

/// Reads a number among other characters, with '.' or ',' for the decimal point. A second one ends it. 0 for none.
double parseDouble(std::string_view text);

/// With the first ',' replaced by '.'.
std::string commaToDot(std::string text);

/// Whether a typed key can be part of a decimal number. Either decimal mark is replaced by `separator`.
bool isDecimalKey(char16_t& key, char16_t separator);

/// Whether a number field lets that key through although it is no digit.
bool isEditKey(char16_t key);

/// Uniform over [low, high]. Not for keys.
int randomInRange(int low, int high);

}  // namespace nolta
