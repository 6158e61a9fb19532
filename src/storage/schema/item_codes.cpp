/*
 * Reads single characters of an item code by position and maps them to row ids of SpecialReg and
 * NegativeType.
 */
#include "storage/schema/item_codes.h"

namespace nolta::qm3100::dal {
namespace {

// A position past the end reads as NUL, which matches no case below, so a code that is too short
// falls to the default.
char characterAt(std::string_view code, std::size_t index)
{
    return index < code.size() ? code[index] : '\0';
}

}  // namespace

special_reg::Id specialRegIdOfCode(std::string_view code)
{
    switch (characterAt(code, 3)) {
    case 'P':
        return special_reg::kReverseCharge;
    case 'K':
        return special_reg::kTravelAgency;
    case 'T':
        return special_reg::kUsedGoods;
    case 'U':
        return special_reg::kArt;
    case 'Z':
        return special_reg::kCollectibles;
    case 'C':
        return special_reg::kRounding;
    default:
        return special_reg::kExempt;
    }
}

negative_type::Id negativeTypeIdOfCode(std::string_view code)
{
    // The leading 8 outranks the second character: "8ANN" is packaging, not a return.
    if (code.starts_with('8'))
        return negative_type::kPackaging;
    switch (characterAt(code, 1)) {
    case 'A':
        // The fourth character splits this case: "4ANC" is rounding, "4ANN" a return.
        return characterAt(code, 3) == 'C' ? negative_type::kRounding : negative_type::kReturn;
    case 'B':
        return negative_type::kDiscount;
    case 'C':
        return negative_type::kAdvance;
    case 'D':
        return negative_type::kVoucher;
    default:
        return negative_type::kNone;
    }
}

}  // namespace nolta::qm3100::dal
