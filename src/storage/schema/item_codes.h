#pragma once

#include <cstdint>
#include <string_view>

namespace nolta::qm3100::dal {

/// The rows of the table SpecialReg.
namespace special_reg {
enum Id : std::int16_t { kExempt = 1, kReverseCharge, kTravelAgency, kUsedGoods, kArt, kCollectibles, kRounding, kTip };
}

/// The rows of the table NegativeType.
namespace negative_type {
enum Id : std::int16_t { kNone = 0, kReturn, kDiscount, kAdvance, kVoucher, kPackaging, kRounding, kSaleCorrection };
}

/// The code of `special_reg::kRounding`, as a key of `ClosureFigures::specialRegulations`.
inline constexpr const char* kRoundingRegister = "RND";

/// The special register that the fourth character of an item code names.
special_reg::Id specialRegIdOfCode(std::string_view code);

/// The kind of negative item that an item code names.
negative_type::Id negativeTypeIdOfCode(std::string_view code);

}  // namespace nolta::qm3100::dal
