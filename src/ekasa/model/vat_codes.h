#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ekasa/model/vat.h"
#include "ekasa/model/vocabulary.h"

// Every item of a print job carries a VAT code of four characters, such as "1NNN" or "6BOP":
//
//   group       '1', '2', '3', 'G' for sales and '4', '5', '6', 'H' for the other kinds, each in the order basic,
//               reduced, tax-free, third level; '7' and '8' for returnable packaging sold and bought back
//   kind        'N' sale, 'A' returned goods, 'B' discount, 'C' deducted deposit, 'D' voucher
//   correction  'O' on a correction, else 'N'
//   variant     'N' current rates, 'R' former rates; in the tax-free groups the special regulation

namespace nolta::EKasa {

/// All the codes there are.
extern const std::map<std::string, ItemType, std::less<>> kItemTypeByEscCode;

/// The codes of the tax-free groups; no other code has a special regulation.
extern const std::map<std::string, SpecialRegulation, std::less<>> kSpecialRegulationByEscCode;

/// The level that a code's group and variant name, whatever its kind. Packaging is tax-free.
std::optional<VatLevel> vatLevelOfCode(std::string_view code);

/// Each gives the level of a code of its own kind, and nothing for any other code. Packaging is of no kind.
std::optional<VatLevel> saleVatLevel(std::string_view code);
std::optional<VatLevel> correctionVatLevel(std::string_view code);
std::optional<VatLevel> returnVatLevel(std::string_view code);
std::optional<VatLevel> discountVatLevel(std::string_view code);
std::optional<VatLevel> depositVatLevel(std::string_view code);
std::optional<VatLevel> voucherVatLevel(std::string_view code);

}  // namespace nolta::EKasa
