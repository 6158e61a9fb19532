/*
 * Checks a single receipt item: which values its setters refuse, when it counts as complete, and
 * how it prints. Some rules join two properties, so they are enforced by whichever call comes
 * second, and the order of calls can decide the error code. Other rules wait for validate, which
 * returns the checked item.
 */
#include "ekasa/model/receipt_item.h"

#include <cmath>
#include <functional>

#include "ekasa/model/fixtures.h"

namespace nolta::EKasa {
namespace {

using namespace test;
using ReceiptItemTest = EKasaModelTest;
using enum ItemType;

TEST_F(ReceiptItemTest, RefusesWhatTheSchemeForbids)
{
    const auto text = [](std::size_t length) { return std::string(length, 'x'); };
    const char* badPrice = "-507 Item price is not valid";
    const char* negativeSale = "-503 Kladná položka nemôže mať zápornú hodnotu";
    const char* noReference = "-117 Opravná a Vrátená položka musí obsahovať ReferenceReceiptId";
    // A negative price on a Positive item gives -507 if the type came first and -503 if the price
    // did. NaN must fail the range check although it is neither below nor above a limit.
    // checkType(Voucher) needs the voucher number beforehand. A missing reference is not noticed
    // by checkType, as the accepted Correction shows, but by validate.
    const std::pair<std::function<void(ReceiptItem&)>, const char*> cases[] = {
        {[&](auto& i) { i.setName(text(255)).setReferenceReceiptId(text(44)).setSellerId(text(50)); }, "accepted"},
        {[&](auto& i) { i.setName(text(256)); }, "-507 Item name is not valid"},
        {[&](auto& i) { i.setReferenceReceiptId(text(45)); }, "-507 Reference Reciept Id is not valid"},
        {[&](auto& i) { i.setSellerId(text(51)); }, "-507 Seller Id is not valid"},
        {[&](auto& i) { i.setVoucherNumber(text(51)); }, "-507 Voucher number is not valid"},
        {[](auto& i) { i.setSellerId("SK-1"); }, "-507 Seller Id is not valid"},
        {[](auto& i) { i.setQuantity(0).setQuantity(1e7).setPrice(1e7).setUnitPrice(-1e7); }, "accepted"},
        {[](auto& i) { i.setQuantity(-0.001); }, "-507 Item quantity is not valid"},
        {[](auto& i) { i.setQuantity(1e7 + 1); }, "-507 Item quantity is not valid"},
        {[](auto& i) { i.setPrice(-1e7 - 0.01); }, badPrice},
        {[](auto& i) { i.setPrice(std::nan("")); }, badPrice},
        {[](auto& i) { i.checkType(Positive).setPrice(-1); }, badPrice},
        {[](auto& i) { i.checkType(Positive).setUnitPrice(-1); }, badPrice},
        {[](auto& i) { i.checkType(Discount).setPrice(-1); }, "accepted"},
        {[](auto& i) { i.setPrice(-1).checkType(Positive); }, negativeSale},
        {[](auto& i) { i.setUnitPrice(-1).checkType(Positive); }, negativeSale},
        {[](auto& i) { i.checkType(Voucher); }, "-131 Výmena poukazu musí byť vyplnené Číslo jednoúčelového poukazu."},
        {[](auto& i) { i.setVoucherNumber("V").checkType(Correction); }, "accepted"},
        {[](auto& i) { i.setVoucherNumber("V").checkType(Positive); }, "-131 Invalid voucher item type"},
        {[](auto& i) { i.checkType(Positive).setVoucherNumber("V"); }, "-131 Invalid voucher item type"},
        {[](auto& i) { i = i.checkType(Returned).validate(); }, noReference},
        {[](auto& i) { i = i.checkType(Correction).validate(); }, noReference},
    };
    for (int row = 0; const auto& [fill, verdict] : cases) {
        ReceiptItem item;
        EXPECT_EQ(verdictOn([&, &fill = fill] { fill(item); }), verdict) << "row " << row;
        ++row;
    }
}

TEST_F(ReceiptItemTest, IsCompleteOnlyWithEveryRequiredProperty)
{
    const std::function<void(ReceiptItem&)> steps[] = {
        [](auto& i) { i.setName("Chlieb"); },
        [](auto& i) { i.checkType(Positive); },
        [](auto& i) { i.setQuantity(0); },
        [](auto& i) { i.setVatRate(kBasicLevel); },
        [](auto& i) { i.setUnitPrice(0); },
        [](auto& i) { i.setSellerId("2020123456"); },
        [](auto& i) { i.setSellerIdType(SellerIdType::Dic); },
    };
    // Each pass leaves out one step. The last, with skipped equal to the number of steps, leaves
    // out none and is the only one to give a complete item.
    for (std::size_t skipped = 0; skipped <= std::size(steps); ++skipped) {
        ReceiptItem item;
        for (std::size_t step = 0; step < std::size(steps); ++step) {
            if (step != skipped)
                steps[step](item);
        }
        EXPECT_EQ(item.validate().isComplete(), skipped == std::size(steps)) << skipped;
    }
}

TEST_F(ReceiptItemTest, PrintsItselfInFixedColumns)
{
    ReceiptItem item = itemOf({"4DNN", -2.4});
    item.setName("Žemľa").setQuantity(2).setUnitPrice(-1.2).setMText("kôš").setReferenceReceiptId("O-1");
    item.setSellerId("SK1").setSellerIdType(SellerIdType::IcDph);
    // The arguments are the decimals of the unit price and of the quantity. An octal escape ends
    // after three digits, so \0334DNN is an escape character followed by 4DNN.
    EXPECT_EQ(item.printLine(2, 3),
              "\033E\001^DŽemľa^k \033E0\r\n"
              "^RO-1^k^S2SK1^k^VV1^k^Q    2.000^k ^Mkôš  ^k x ^J    -1.20^k \033E\001\0334DNN   -2.40\033E0"_cp1250);

    config.printer.test = true;
    config.fixedFormatting = false;
    // An empty MText still fills its five columns with blanks, and the final price keeps two
    // decimals whatever the arguments are.
    EXPECT_EQ(item.setMText("").printLine(4, 0),
              "^DŽemľa^k \r\n"
              "^RO-1^k^S2SK1^k\r\n^VV1^k\r\n^Q        2^k ^M     ^k x ^J  -1.2000^k \0334DNN   -2.40"_cp1250);
    // Without a unit price the column shows 0.00. A price wider than its column is printed whole.
    EXPECT_EQ(itemOf({"1NNN", 123456.5}).printLine(2, 3),
              "^DTovar^k \r\n^Q    1.000^k ^M     ^k x ^J     0.00^k \0331NNN123456.50");
}

}  // namespace
}  // namespace nolta::EKasa
