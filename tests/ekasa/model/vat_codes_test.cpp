/*
 * Checks the tables that translate fiscal names and four-character item codes, and the functions
 * that map a code to its VAT level. Name lookups fall back to a default, while the code tables
 * must leave out unknown codes and the level functions must refuse codes of another kind. Table
 * sizes are pinned too, so adding or removing a code means changing the numbers here.
 */
#include "ekasa/model/vat_codes.h"

#include <array>

#include "ekasa/model/fixtures.h"

namespace nolta::EKasa {
namespace {

using namespace test;

TEST(NameTables, FallBackToTheirFirstEntry)
{
    EXPECT_EQ(kReceiptTypeNames.value("PUF"), ReceiptType::ParagonInvoice);
    // Lookup is case-sensitive: "puf" is not found and yields the first entry, not ParagonInvoice.
    EXPECT_EQ(kReceiptTypeNames.value("puf"), ReceiptType::Receipt);
    EXPECT_EQ(kItemTypeNames.name(ItemType::Rounding), "K");
    EXPECT_EQ(kItemTypeNames.value(""), ItemType::Positive);
    EXPECT_EQ(kCustomerIdTypeNames.value(""), CustomerIdType::None);
}

TEST(VatCodes, NameTheItemTypeAndTheSpecialRegulation)
{
    using enum ItemType;
    // Each row gives the code, its item type and the name of its special regulation. No single
    // character decides the type: O in third place makes a correction even in 8AON and 5DOR, while
    // 3NNC and 6ANC are roundings although their second characters differ.
    const std::tuple<const char*, ItemType, const char*> cases[] = {
        {"1NNN", Positive, ""},   {"GNNR", Positive, ""},     {"7NNN", Positive, ""},    {"3NNN", Positive, "OOD"},
        {"8ANN", Packaging, ""},  {"HANR", Returned, ""},     {"6ANP", Returned, "PDP"}, {"8AON", Correction, ""},
        {"5DOR", Correction, ""}, {"3NOK", Correction, "CK"}, {"6BNT", Discount, "PT"},  {"6CNU", Deposit, "UD"},
        {"6DNZ", Voucher, "ZPS"}, {"3NNC", Rounding, "RND"},  {"6ANC", Rounding, "RND"},
    };
    for (const auto& [code, type, regulation] : cases) {
        const ReceiptItem item = itemOf({code, 1});
        EXPECT_EQ(item.type(), type) << code;
        EXPECT_EQ(kSpecialRegulationNames.name(item.specialRegulation()), regulation) << code;
    }
    // These look like valid codes but pair a digit and letters that the table doesn't hold, such
    // as 1ANN, where the returned item of that level is 4ANN.
    for (const char* code : {"1ANN", "4NNN", "3NNR", "1NNP", "6BNC", "3NOC", "9NNN"})
        EXPECT_FALSE(kItemTypeByEscCode.contains(code)) << code;
    EXPECT_EQ(kItemTypeByEscCode.size(), 126U);
    EXPECT_EQ(kSpecialRegulationByEscCode.size(), 62U);
}

TEST(VatCodes, HaveALevelOnlyWithinTheirOwnKind)
{
    // Ties a level function to one code for each level. The position in the array is the expected
    // level, so the order of the codes matters.
    struct Kind {
        std::optional<VatLevel> (*levelOf)(std::string_view);
        std::array<const char*, kVatLevelCount> codeByLevel;
    };
    const Kind kinds[] = {
        {saleVatLevel, {"1NNN", "2NNN", "3NNC", "GNNN", "1NNR", "2NNR", "GNNR"}},
        {correctionVatLevel, {"1NON", "5BON", "3NOK", "GNON", "4COR", "2NOR", "HAOR"}},
        {returnVatLevel, {"4ANN", "5ANN", "6ANT", "HANN", "4ANR", "5ANR", "HANR"}},
        {discountVatLevel, {"4BNN", "5BNN", "6BNN", "HBNN", "4BNR", "5BNR", "HBNR"}},
        {depositVatLevel, {"4CNN", "5CNN", "6CNZ", "HCNN", "4CNR", "5CNR", "HCNR"}},
        {voucherVatLevel, {"4DNN", "5DNN", "6DNP", "HDNN", "4DNR", "5DNR", "HDNR"}},
    };
    for (const Kind& asked : kinds) {
        for (const Kind& owner : kinds) {
            for (VatLevel level = 0; const char* code : owner.codeByLevel) {
                // Each function is asked about the codes of all six kinds. It must give the
                // position for its own and nothing for the others, which -1 stands for. 1NON, for
                // example, is level 0 as a correction and no level as a sale.
                EXPECT_EQ(asked.levelOf(code).value_or(-1), &asked == &owner ? level : -1) << code;
                ++level;
            }
        }
        // Rounding, packaging and empty codes have no level in any kind.
        for (const char* code : {"6ANC", "7NNN", "7NON", "8ANN", "8AON", ""})
            EXPECT_FALSE(asked.levelOf(code)) << code;
    }
}

}  // namespace
}  // namespace nolta::EKasa
