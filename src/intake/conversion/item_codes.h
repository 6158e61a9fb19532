#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ekasa/model/vat.h"
#include "settings/configuration.h"

namespace nolta::qm3100::dal {

/// What an item's amount is added up under. The first seven are the VAT levels, the rates DPH1 to DPH7; the special
/// regulations are split off the tax-free level.
enum class ItemGroup {
    Vat1 = EKasa::kBasicLevel,
    Vat2 = EKasa::kReducedLevel,
    Exempt = EKasa::kTaxFreeLevel,
    Vat4 = EKasa::kThirdLevel,
    Vat5 = EKasa::kFormerBasicLevel,
    Vat6 = EKasa::kFormerReducedLevel,
    Vat7 = EKasa::kFormerThirdLevel,
    TransferredLiability,
    TravelAgencies,
    UsedGoods,
    WorksOfArt,
    CollectorsItems,
    PackagingSold,
    PackagingBoughtBack,
    Rounding,
    Invoice,
};

/// What an item code says. It alone decides the sign: the one that the job writes does not count.
struct ItemBinding {
    ItemGroup group;
    bool positive;
};

/// Throws `FmException` -114 for an unknown code.
ItemBinding itemBinding(std::string_view code);

/// The index of a taxed group's rate in `VatRates`; nothing for any other group.
std::optional<std::size_t> vatLevel(ItemGroup group);

constexpr std::size_t kItemMarkSize = 4;

/// The four characters in front of an item's amount, such as " 23%", "- 5%" or " OOD".
std::string itemMark(ItemBinding binding, const VatRates& vatRates);

}  // namespace nolta::qm3100::dal
