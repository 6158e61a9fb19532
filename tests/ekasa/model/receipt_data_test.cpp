/*
 * Checks the rules that ReceiptData keeps while it is filled, and those that finish applies at the
 * end. Setters and addItem refuse bad values at once, whereas the balance of goods against
 * deductions is judged by finish, which works on a const receipt and returns the finished one.
 * Tables pair each case with the verdict expected from verdictOn. The last tests cover the
 * computed amounts, where amount(false) gives the stored value and amount(true) the one derived
 * from the type and the items.
 */
#include "ekasa/model/receipt_data.h"

#include <cmath>
#include <functional>

#include "ekasa/model/fixtures.h"

namespace nolta::EKasa {
namespace {

using namespace test;
using ReceiptDataTest = EKasaModelTest;
using enum ReceiptType;

TEST_F(ReceiptDataTest, RefusesWhatTheSchemeForbids)
{
    const auto text = [](std::size_t length) { return std::string(length, 'x'); };
    const ReceiptItem sale = itemOf({"1NNN", 1});
    const ReceiptItem rounding = itemOf({"3NNC", 0.01});
    const char* mixed = "-507 Nemôže byť faktúra a položky v jednom doklade";
    // Limits are inclusive: 50 characters and an amount of 1e7 pass. An invoice takes a single
    // rounding line, and only after its number is set; setInvoiceNumber refuses a receipt that
    // already holds even a rounding item.
    const std::pair<std::function<void(ReceiptData&)>, const char*> cases[] = {
        {[&](auto& r) { r.setCustomerId(text(50)).setInvoiceNumber(text(50)).setAmount(1e7); }, "accepted"},
        {[&](auto& r) { r.setCustomerId(text(51)); }, "-507 CustomerId is not valid"},
        {[&](auto& r) { r.setInvoiceNumber(""); }, "-507 Invoice number is not valid"},
        {[&](auto& r) { r.setReceiptNumber(0); }, "-507 Receipt number is not valid"},
        {[&](auto& r) { r.setParagonNumber(0); }, "-124 Paragon number is not valid"},
        {[&](auto& r) { r.setAmount(1e7 + 0.01); }, "-507 Total amount is not valid"},
        {[&](auto& r) { r.setInvoiceAmount(-1e7 - 0.01); }, "-507 Total amount is not valid"},
        {[&](auto& r) { r.addItem(rounding).setInvoiceNumber("F1"); }, mixed},
        {[&](auto& r) { r.setInvoiceNumber("F1").addItem(sale); }, mixed},
        {[&](auto& r) { r.setInvoiceNumber("F1").addItem(rounding); }, "accepted"},
        {[&](auto& r) { r.setInvoiceNumber("F1").addItem(rounding).addItem(rounding); }, mixed},
    };
    for (int row = 0; const auto& [fill, verdict] : cases) {
        ReceiptData receipt;
        EXPECT_EQ(verdictOn([&, &fill = fill] { fill(receipt); }), verdict) << "row " << row;
        ++row;
    }
}

TEST_F(ReceiptDataTest, HoldsFiveHundredItemsAndTheAddedRoundingLine)
{
    ReceiptData receipt = receiptOf(std::vector<Line>(500, {"1NNN", 0.01}));
    EXPECT_EQ(verdictOn([&] {
                  receipt.addItem(itemOf({"1NNN", 1}));
              }),
              "-507 Maximálny počet položiek nesmie presahovať 500");
    // appendItem is not bound by the limit that addItem keeps, so the rounding line still fits as
    // item 501. The total is 500 * 0.01 + 0.02 = 5.02.
    receipt.appendItem(itemOf({"3NNC", 0.02}));
    EXPECT_NEAR(receipt.amount(true), 5.02, 1e-9);
}

TEST_F(ReceiptDataTest, AParagonNumberChangesTheTypeWhicheverComesFirst)
{
    // The first pair spells out its type so that the element type of the list can be deduced from
    // it.
    for (const auto& [type, paragonType] :
         {std::pair{Receipt, ParagonReceipt}, {Invoice, ParagonInvoice}, {Deposit, Deposit}}) {
        EXPECT_EQ(ReceiptData().setReceiptType(type).setParagonNumber(12).receiptType(), paragonType);
        EXPECT_EQ(ReceiptData().setParagonNumber(12).setReceiptType(type).receiptType(), paragonType);
    }
    // storeReceiptType ignores the paragon number. A second setReceiptType also takes its type as
    // given: Invoice, not ParagonInvoice.
    EXPECT_EQ(ReceiptData().setParagonNumber(12).storeReceiptType(Receipt).receiptType(), Receipt);
    EXPECT_EQ(ReceiptData().setParagonNumber(12).setReceiptType(Receipt).setReceiptType(Invoice).receiptType(),
              Invoice);
}

TEST_F(ReceiptDataTest, ResetKeepsTheSendingCountAndTheParagonMark)
{
    ReceiptData receipt = receiptOf({{"1NNN", 1}});
    receipt.setParagonNumber(3).setSendingCount(4).addLevelAmount(8, 1).reset();
    EXPECT_TRUE(receipt.items().empty());
    EXPECT_EQ(receipt.payments(), ReceiptData::Payments{});
    // The number goes back to 1, not 0, which setReceiptNumber would refuse.
    EXPECT_EQ(receipt.receiptNumber(), 1U);
    EXPECT_EQ(receipt.sendingCount(), 4);
    EXPECT_EQ(receipt.setReceiptType(Receipt).receiptType(), ParagonReceipt);
}

TEST_F(ReceiptDataTest, TakesOnlyAWholeOkp)
{
    const std::string okp(44, 'A');
    // An OKP of 43 characters is ignored without an error, and the earlier one of 44 stays.
    EXPECT_EQ(ReceiptData().setOkp(okp).setOkp(std::string(43, 'B')).okp(), okp);
}

TEST_F(ReceiptDataTest, FinishChecksEachLevelsDeductionsAgainstItsGoods)
{
    const char* noItems = "-116 Bloček musí obsahovať minimálne jednu položku";
    const char* discount = "-1231 Hodnot tovaru musí byť väčšia alebo rovná ako zľava";
    const char* voucher = "-512 Hodnota poukazu musí byť menšia alebo rovná ako suma položiek v danej DPH";
    // Goods count only for their own level: 10 on level 1NNN does not cover a discount of 1 on
    // 5BNN. Discounts are judged on all levels before vouchers, so the receipt that breaks both
    // rules reports the discount. They also reduce what a voucher may take: 10 - 2 leaves 8, less
    // than 8.01. Binary remainders must not matter: 0.30 - 0.10 - 0.20 falls just below zero in
    // doubles and is still accepted.
    const std::tuple<ReceiptType, std::vector<Line>, const char*> cases[] = {
        {Receipt, {}, noItems},
        {ParagonReceipt, {}, noItems},
        {Invalid, {{"3NNC", 0.01}}, noItems},
        {Invoice, {}, "accepted"},
        {Receipt, {{"1NNN", 10}, {"4BNN", -10.01}}, discount},
        {Receipt, {{"1NNN", 10}, {"5BNN", -1}}, discount},
        {Receipt, {{"1NNN", 1}, {"4DNN", -2}, {"5BNN", -1}}, discount},
        {Receipt, {{"1NNN", 10}, {"4BNN", -2}, {"4DNN", -8.01}}, voucher},
        {Receipt, {{"1NNN", 10}, {"5DNN", -1}}, voucher},
        {Receipt, {{"1NNN", 0.30}, {"4BNN", -0.10}, {"4BNN", -0.20}}, "accepted"},
        {Receipt, {{"1NNN", 0.10}, {"1NNN", 0.70}, {"4DNN", -0.80}}, "accepted"},
        {Receipt, {{"4ANN", -5}}, "accepted"},
    };
    for (int row = 0; const auto& [type, lines, verdict] : cases) {
        const ReceiptData receipt = receiptOf(lines, type);
        EXPECT_EQ(verdictOn([&] { return receipt.finish(); }), verdict) << "row " << row;
        ++row;
    }
}

TEST_F(ReceiptDataTest, FinishSuppliesTheIssueDateAndTheRounding)
{
    ReceiptData receipt = receiptOf({{"1NNN", 12.47}, {"6ANC", -0.02}});
    EXPECT_EQ(receipt.finish().issueDate(), "I");
    // With an empty issue date, finish falls back on the creation date.
    EXPECT_EQ(receipt.setIssueDate("").finish().issueDate(), "C");

    receipt.setAddedRounding(0.01);
    EXPECT_EQ(receipt.effectiveTotal(), 0.01);
    // finish replaces the added rounding of 0.01 by the -0.02 of the 6ANC item.
    EXPECT_EQ(receipt.finish().effectiveTotal(), -0.02);
}

TEST_F(ReceiptDataTest, ComputesTheAmountByType)
{
    ReceiptData sale = receiptOf({{"1NNN", 10}, {"2NNN", 2.47}}).setAmount(-12.50);
    EXPECT_EQ(sale.amount(false), -12.50);
    EXPECT_DOUBLE_EQ(sale.amount(true), 12.47);
    // The sign of the stored amount is left out of the difference: 12.50 - 12.47 = 0.03.
    EXPECT_NEAR(sale.roundingDifference(), 0.03, 1e-9);

    // An invoice is computed from its invoice amount, here 100.02 - 0.02 = 100; the 7 from
    // setAmount plays no part.
    ReceiptData invoice = receiptOf({{"6ANC", -0.02}}, Invoice).setInvoiceAmount(100.02).setAmount(7);
    EXPECT_DOUBLE_EQ(invoice.amount(true), 100);
    EXPECT_NEAR(invoice.roundingDifference(), 0.02, 1e-9);

    EXPECT_EQ(receiptOf({}, Withdrawal).setAmount(12.5).amount(true), -12.5);
    EXPECT_EQ(receiptOf({}, Deposit).setAmount(-12.5).amount(true), 12.5);
    // signbit is needed because -0.0 compares equal to 0.0, so EXPECT_EQ would not notice a
    // negated zero.
    EXPECT_FALSE(std::signbit(receiptOf({}, Withdrawal).setAmount(0).amount(true)));
}

}  // namespace
}  // namespace nolta::EKasa
