/*
 * Expands a short table of groups and kinds into the map of known codes, and derives from it the
 * map of special regulations. Both maps are filled during static initialization, in that order,
 * because the second is built by walking the first. The query functions at the end look a code up
 * there to learn its item type, and then read the VAT level from its first and last character.
 */
#include "ekasa/model/vat_codes.h"

#include <array>
#include <utility>

namespace nolta::EKasa {
namespace {

constexpr std::size_t kCodeLength = 4;

/// The codes of one VAT level and its former rate.
struct Group {
    char sales;
    char otherKinds;
    std::string_view variants;
};

/// In the order of SpecialRegulation, from Exempt on.
constexpr std::string_view kRegulationLetters = "NPKTUZC";

constexpr std::array<Group, 4> kGroups{{{'1', '4', "NR"}, {'2', '5', "NR"}, {'G', 'H', "NR"}, {'3', '6', "NPKTUZ"}}};

constexpr std::array<std::pair<char, ItemType>, 5> kKinds{{
    {'N', ItemType::Positive},
    {'A', ItemType::Returned},
    {'B', ItemType::Discount},
    {'C', ItemType::Deposit},
    {'D', ItemType::Voucher},
}};

// Codes that do not follow the pattern of group, kind and variant are written out by hand, and the
// loops generate the rest.
auto listItemTypes()
{
    std::map<std::string, ItemType, std::less<>> types{
        {"7NNN", ItemType::Positive},   {"7NON", ItemType::Correction}, {"8ANN", ItemType::Packaging},
        {"8AON", ItemType::Correction}, {"3NNC", ItemType::Rounding},   {"6ANC", ItemType::Rounding},
    };
    for (const Group& group : kGroups) {
        for (const auto& [kind, type] : kKinds) {
            // A sale and its correction take the sales character, the other kinds the second one.
            // For the first group this gives "1NNN" and "1NON", but "4ANN" and "4AON".
            const char first = type == ItemType::Positive ? group.sales : group.otherKinds;
            for (const char variant : group.variants) {
                types.emplace(std::string{first, kind, 'N', variant}, type);
                types.emplace(std::string{first, kind, 'O', variant}, ItemType::Correction);
            }
        }
    }
    return types;
}

auto listSpecialRegulations()
{
    std::map<std::string, SpecialRegulation, std::less<>> regulations;
    for (const auto& [code, type] : kItemTypeByEscCode) {
        // Codes of these two groups end in a letter of kRegulationLetters, so find() always
        // succeeds. Its position plus one is the enumerator: 'N' at 0 becomes Exempt (1), 'C' at 6
        // becomes Rounding (7). Reordering either list breaks this.
        if (code.front() == '3' || code.front() == '6')
            regulations.emplace(code, static_cast<SpecialRegulation>(kRegulationLetters.find(code.back()) + 1));
    }
    return regulations;
}

std::optional<VatLevel> levelIfOfType(std::string_view code, ItemType type)
{
    const auto found = kItemTypeByEscCode.find(code);
    // Packaging needs its own test, since "7NNN" is listed as Positive and "7NON" as Correction
    // and both would otherwise pass for ordinary goods.
    if (found == kItemTypeByEscCode.end() || found->second != type || code.front() == '7' || code.front() == '8')
        return std::nullopt;
    return vatLevelOfCode(code);
}

}  // namespace

const std::map<std::string, ItemType, std::less<>> kItemTypeByEscCode = listItemTypes();
const std::map<std::string, SpecialRegulation, std::less<>> kSpecialRegulationByEscCode = listSpecialRegulations();

// Looks only at the length and the outer characters, not at the map. In the groups with rates, a
// last character other than 'N' selects the former level.
std::optional<VatLevel> vatLevelOfCode(std::string_view code)
{
    if (code.size() != kCodeLength)
        return std::nullopt;
    const bool currentRates = code.back() == 'N';
    switch (code.front()) {
    case '1':
    case '4':
        return currentRates ? kBasicLevel : kFormerBasicLevel;
    case '2':
    case '5':
        return currentRates ? kReducedLevel : kFormerReducedLevel;
    case 'G':
    case 'H':
        return currentRates ? kThirdLevel : kFormerThirdLevel;
    case '3':
    case '6':
    case '7':
    case '8':
        return kTaxFreeLevel;
    default:
        return std::nullopt;
    }
}

std::optional<VatLevel> saleVatLevel(std::string_view code)
{
    // Rounding up counts as a tax-free sale, although rounding down is no return.
    return code == "3NNC" ? kTaxFreeLevel : levelIfOfType(code, ItemType::Positive);
}

// A correction of any kind answers here and nowhere else: "4AON" corrects a return, yet
// returnVatLevel gives nothing for it.
std::optional<VatLevel> correctionVatLevel(std::string_view code)
{
    return levelIfOfType(code, ItemType::Correction);
}

std::optional<VatLevel> returnVatLevel(std::string_view code)
{
    return levelIfOfType(code, ItemType::Returned);
}

std::optional<VatLevel> discountVatLevel(std::string_view code)
{
    return levelIfOfType(code, ItemType::Discount);
}

std::optional<VatLevel> depositVatLevel(std::string_view code)
{
    return levelIfOfType(code, ItemType::Deposit);
}

std::optional<VatLevel> voucherVatLevel(std::string_view code)
{
    return levelIfOfType(code, ItemType::Voucher);
}

}  // namespace nolta::EKasa
