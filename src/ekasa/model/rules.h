#pragma once

#include <string_view>

// What the checks of items and of whole documents have in common.

namespace nolta::EKasa {

inline constexpr short kErrNoItems = -116;
inline constexpr short kErrMissingReference = -117;
inline constexpr short kErrParagonNumber = -124;
inline constexpr short kErrVoucherNumber = -131;
inline constexpr short kErrNegativeSale = -503;
inline constexpr short kErrVoucherAboveGoods = -512;
inline constexpr short kErrVoucherUse = -517;
inline constexpr short kErrDepositUse = -518;
inline constexpr short kErrRatesNotInForce = -519;
inline constexpr short kErrLevelWithoutRate = -521;
inline constexpr short kErrMissingAttribute = -1112;
inline constexpr short kErrDiscountAboveGoods = -1231;

/// The schema's limit on the size of any amount or quantity.
inline constexpr double kMaxAmount = 10'000'000;
/// The schema's limit on invoice and voucher numbers, and on customers' and sellers' identifiers.
inline constexpr std::size_t kMaxIdLength = 50;
inline constexpr auto kIdCharacters = "0-9a-zA-Z";

/// Raises -507 with this message, which is given in UTF-8, unless the value is valid.
void requireValid(bool valid, std::string_view message);

constexpr bool hasLengthUpTo(std::string_view text, std::size_t maximum)
{
    return !text.empty() && text.size() <= maximum;
}

constexpr bool isValidAmount(double amount)
{
    return amount >= -kMaxAmount && amount <= kMaxAmount;
}

/// A sum of amounts without the trace that binary fractions leave where they should cancel: 0.30 - 0.10 - 0.20
/// comes out just below zero, which must neither break a rule nor be written as "-0.00".
double settled(double sum);

}  // namespace nolta::EKasa
