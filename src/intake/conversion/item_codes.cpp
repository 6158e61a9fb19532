/*
 * Sorts an item code into a group and a sign, and turns the two into the mark printed before the
 * amount. The numeric value of a taxed group is also its index in VatRates, so the order of
 * ItemGroup must follow the VAT levels.
 */
#include "intake/conversion/item_codes.h"

#include <map>

#include <fmt/format.h>

#include "ekasa/model/vat_codes.h"
#include "foundation/errors.h"
#include "foundation/text.h"
#include "intake/job_language.h"
#include "platform/code_page.h"

namespace nolta::qm3100::dal {
namespace {

using enum ItemGroup;

/// By the last character of a tax-free code.
const std::map<char, ItemGroup> kRegulationGroups = {
    {'P', TransferredLiability}, {'K', TravelAgencies},  {'T', UsedGoods},
    {'U', WorksOfArt},           {'Z', CollectorsItems}, {'C', Rounding},
};

const std::map<ItemGroup, std::string_view> kSpecialMarks = {
    {Exempt, "OOD"},        {TransferredLiability, "PDP"},
    {TravelAgencies, "CK"}, {UsedGoods, "PT"},
    {WorksOfArt, "UD"},     {CollectorsItems, "ZPS"},
    {PackagingSold, "VO"},  {PackagingBoughtBack, "VO"},
    {Rounding, "RND"},      {Invoice, "UF"},
};

ItemGroup itemGroup(std::string_view code)
{
    // Tested ahead of the table, so these two codes need no entry in it.
    if (code == kPaidInvoiceCode || code == kCreditNoteCode)
        return Invoice;
    if (!EKasa::kItemTypeByEscCode.contains(code))
        throw FmException(kWrongItemCode, "Neznámy identifikátor typu položky ["_cp1250 + cp852ToAnsi(code) + "]");
    if (code.front() == '7')
        return PackagingSold;
    if (code.front() == '8')
        return PackagingBoughtBack;
    // Looked at before the VAT level, so "3NNP" is TransferredLiability and not Exempt.
    if (const auto regulation = kRegulationGroups.find(code.back()); regulation != kRegulationGroups.end())
        return regulation->second;
    return ItemGroup{EKasa::vatLevelOfCode(code).value_or(EKasa::kTaxFreeLevel)};
}

}  // namespace

ItemBinding itemBinding(std::string_view code)
{
    return {.group = itemGroup(code), .positive = !readNegativeFlag(code)};
}

std::optional<std::size_t> vatLevel(ItemGroup group)
{
    // Relies on the special groups being declared after Vat7. Exempt lies among the levels but is
    // marked by letters, not by a rate.
    if (group == Exempt || group > Vat7)
        return std::nullopt;
    return static_cast<std::size_t>(group);
}

std::string itemMark(ItemBinding binding, const VatRates& vatRates)
{
    const char sign = binding.positive ? ' ' : '-';
    if (const auto level = vatLevel(binding.group))
        return fmt::format("{}{:2}%", sign, vatRates[*level]);
    // Padding to three keeps the mark at kItemMarkSize, which blankMarks counts on: "CK" gives "
    // CK". A new group without a rate needs an entry in kSpecialMarks, or at() throws
    // std::out_of_range.
    return fmt::format("{}{:>3}", sign, kSpecialMarks.at(binding.group));
}

}  // namespace nolta::qm3100::dal
