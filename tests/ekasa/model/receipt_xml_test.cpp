/*
 * Checks both directions between a receipt and its XML: vatAttributes and writeItems on the way
 * out, the read methods on the way in. Output is compared as text, so the order of attributes
 * counts as well. VAT amounts are expected only where the clock is set before the change-over.
 * Required data that is missing is reported when the XML is written, not when the receipt is
 * filled.
 */
#include <sstream>

#include <gmock/gmock.h>

#include "ekasa/model/fixtures.h"
#include "ekasa/model/receipt_data.h"

namespace nolta::EKasa {
namespace {

using namespace test;
using ReceiptXml = EKasaModelTest;
using enum ReceiptType;

std::string itemsXml(const ReceiptData& receipt, bool vatPayer)
{
    pugi::xml_document document;
    receipt.writeItems(document, vatPayer);
    std::ostringstream text;
    // An empty indent leaves one element per line without leading blanks.
    document.print(text, "");
    return text.str();
}

TEST_F(ReceiptXml, EachTypeCarriesItsOwnAttributesAndNeverTheCustomer)
{
    const std::vector<Line> sale{{"1NNN", 12.30}};
    // The type decides what is sent. The stored Invalid type drops the paragon number, and a
    // withdrawal drops its invoice number and turns 50 into -50.00. An invoice takes its amount
    // from setInvoiceAmount and keeps the sign.
    const std::tuple<ReceiptData, std::string, std::string> cases[] = {
        {receiptOf(sale), "12.30", "Paragon=0 ReceiptType=PD"},
        {receiptOf(sale).setParagonNumber(7).storeReceiptType(Invalid), "12.30", "Paragon=0 ReceiptType=ND"},
        {receiptOf(sale).setParagonNumber(7), "12.30", "ParagonNumber=7 Paragon=1 ReceiptType=PD"},
        {receiptOf({}, Invoice).setInvoiceNumber("F1").setInvoiceAmount(80), "80.00",
         "InvoiceNumber=F1 Paragon=0 ReceiptType=UF"},
        {receiptOf({}, Invoice).setInvoiceNumber("F1").setInvoiceAmount(-80).setParagonNumber(7), "-80.00",
         "InvoiceNumber=F1 ParagonNumber=7 Paragon=1 ReceiptType=UF"},
        {receiptOf({}, Withdrawal).setInvoiceNumber("F1").setAmount(50), "-50.00", "Paragon=0 ReceiptType=VY"},
        {receiptOf({}, Deposit).setAmount(50), "50.00", "Paragon=0 ReceiptType=VK"},
    };
    // Rows are copied, not referenced, because the customer is added to each receipt. It must not
    // show up in the result.
    for (auto [receipt, amount, rest] : cases) {
        receipt.setCustomerId("123").setCustomerIdType(CustomerIdType::Ico);
        EXPECT_EQ(textOf(receipt.vatAttributes(true)),
                  "Amount=" + amount + " IssueDate=I CreateDate=C ReceiptNumber=42 " + rest);
    }
}

TEST_F(ReceiptXml, CarriesVatAmountsBeforeTheChangeOver)
{
    goToLastSecondBeforeChangeOver();
    const auto vatOf = [](const ReceiptData& receipt, bool vatPayer) {
        const std::string text = textOf(receipt.vatAttributes(vatPayer));
        return text.substr(text.find("ReceiptType="));
    };
    // At 23 %, 12.30 splits into 10.00 and 2.30; at 19 %, 2.38 splits into 2.00 and 0.38. The
    // rounding line of 0.02 is not part of the tax-free 4.00.
    EXPECT_EQ(vatOf(receiptOf({{"1NNN", 12.30}, {"2NNN", 2.38}, {"3NNN", 4}, {"3NNC", 0.02}}), true),
              "ReceiptType=PD BasicVatAmount=2.30 ReducedVatAmount=0.38 TaxFreeAmount=4.00 TaxBaseBasic=10.00 "
              "TaxBaseReduced=2.00");
    EXPECT_EQ(vatOf(receiptOf({{"3NNN", 4}}), false), "ReceiptType=PD TaxFreeAmount=4.00");
    // For a non-payer, a paragon's goods count as tax-free even with the code 1NNN; an ordinary
    // receipt with that code is refused.
    EXPECT_EQ(vatOf(receiptOf({{"1NNN", 4}}).setParagonNumber(7), false), "ReceiptType=PD TaxFreeAmount=4.00");
    EXPECT_EQ(vatOf(receiptOf({}, Deposit), true), "ReceiptType=VK");
}

TEST_F(ReceiptXml, AmountsThatCancelAreWrittenWithoutAMinus)
{
    goToLastSecondBeforeChangeOver();
    // In doubles the sum is about -2.8e-17, which plain formatting would write as -0.00.
    EXPECT_EQ(textOf(receiptOf({{"1NNN", 0.30}, {"4BNN", -0.10}, {"4BNN", -0.20}}).vatAttributes(true)),
              "Amount=0.00 IssueDate=I CreateDate=C ReceiptNumber=42 Paragon=0 ReceiptType=PD BasicVatAmount=0.00 "
              "ReducedVatAmount=0.00 TaxFreeAmount=0.00 TaxBaseBasic=0.00 TaxBaseReduced=0.00");
}

TEST_F(ReceiptXml, HalfACentIsRoundedUpInThePriceAndInTheAmount)
{
    // The double nearest to 1.005 lies slightly below it, so formatting it directly to two
    // decimals would give 1.00.
    const ReceiptData receipt = receiptOf({{"1NNN", 1.005}});
    EXPECT_THAT(textOf(receipt.vatAttributes(true)), testing::StartsWith("Amount=1.01 "));
    EXPECT_THAT(itemsXml(receipt, true), testing::HasSubstr(R"(Price="1.01")"));
}

TEST_F(ReceiptXml, NamesTheFirstRequiredAttributeThatIsMissing)
{
    goToLastSecondBeforeChangeOver();
    const std::pair<ReceiptData, std::string> cases[] = {
        {receiptOf({}, Deposit).setCreateDate(""), "CreateDate"},
        {receiptOf({}, Invoice), "InvoiceNumber"},
        {receiptOf({{"2NNN", 1}, {"1NNN", 1}}), "BasicVatAmount"},
        {receiptOf({{"2NNN", 1}}, Invalid), "ReducedVatAmount"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(verdictOn([&] { row.first.vatAttributes(false); }),
                  "-1112 " + row.second + " nenastavená,\r\nalebo použitá hladina DPH pri neplátcovi DPH.");
}

TEST_F(ReceiptXml, WritesEveryItemButTheRounding)
{
    ReceiptData receipt = receiptOf(
        {{"8ANN", -0.15}, {"5ANN", -3.5}, {"1NOR", -1}, {"HBNN", -1}, {"6CNK", -1}, {"4DNN", -1}, {"3NNC", 0.01}});
    // The reference "unsent" must not appear, since a K item does not carry one.
    receipt.addItem(itemOf({"1NNN", 2})
                        .setName("Káva & <čaj>")
                        .setQuantity(0.125)
                        .setReferenceReceiptId("unsent")
                        .setSellerId("SK1")
                        .setSellerIdType(SellerIdType::IcDph));
    // Line breaks inside the raw literals belong to the expected text. The last element is joined
    // from two literals, which adds no break. The 3NNC rounding item has no element.
    EXPECT_EQ(itemsXml(receipt, true),
              R"(<ekasa:Item ItemType="VO" VatRate="0.00" Name="Tovar" Price="-0.15" Quantity="1.0000" />
<ekasa:Item ItemType="V" VatRate="19.00" Name="Tovar" Price="-3.50" Quantity="1.0000" ReferenceReceiptId="O-1" />
<ekasa:Item ItemType="O" VatRate="20.00" Name="Tovar" Price="-1.00" Quantity="1.0000" ReferenceReceiptId="O-1" />
<ekasa:Item ItemType="Z" VatRate="5.00" Name="Tovar" Price="-1.00" Quantity="1.0000" />
<ekasa:Item ItemType="OZ" VatRate="0.00" Name="Tovar" Price="-1.00" Quantity="1.0000" SpecialRegulation="CK" />
<ekasa:Item ItemType="VP" VatRate="23.00" Name="Tovar" Price="-1.00" Quantity="1.0000" VoucherNumber="V1" />
<ekasa:Item ItemType="K" VatRate="23.00" Name="Káva &amp; &lt;čaj>" Price="2.00" Quantity="0.1250" )"
              R"(SellerIdType="IC_DPH" SellerId="SK1" />
)");
    EXPECT_EQ(itemsXml(receipt.storeReceiptType(Invoice), true), "");
    // A negative zero loses its sign, and a non-payer's rate is 0.00 even for 1NNN.
    EXPECT_EQ(textOf(itemOf({"1NNN", -0.0}).attributes(false)),
              "ItemType=K VatRate=0.00 Name=Tovar Price=0.00 Quantity=1.0000");
}

TEST_F(ReceiptXml, RefusesAnIncompleteItemUnlessItIsARoundingLine)
{
    ReceiptData receipt = receiptOf({});
    // Both items pass validate and addItem while incomplete; the check comes in writeItems, which
    // skips a rounding line before it would matter.
    receipt.addItem(ReceiptItem().checkType(ItemType::Rounding).validate());
    EXPECT_EQ(itemsXml(receipt, true), "");
    receipt.addItem(ReceiptItem().checkType(ItemType::Positive).validate());
    EXPECT_EQ(verdictOn([&] { itemsXml(receipt, true); }), "-507 V položke chýba jedna z požadovaných vlastností");
}

// Supplies attributes as they would come from a stored document. A pugixml attribute is only a
// handle into its document, so the document is a member and lives as long as the test.
class StoredAttributes : public EKasaModelTest {
protected:
    pugi::xml_attribute with(const char* value) { return document_.append_child("e").append_attribute("a") = value; }

private:
    pugi::xml_document document_;
};

TEST_F(StoredAttributes, FillADocumentThroughItsChecks)
{
    ReceiptData receipt;
    receipt.readReceiptType(with("UF")).readReceiptNumber(with("4000000000")).readParagonNumber(with("7"));
    receipt.readInvoiceNumber(with("F1")).readIssueDate(with("I")).readCreateDate(with("C")).readAmount(with("8.5"));
    receipt.readCustomerId(with("SK 2020-123")).readCustomerIdType(with("IC_DPH")).readSendingCount(with("3"));
    // An attribute that is not there leaves the earlier value alone; the checks below still find
    // all five.
    receipt.readReceiptType({}).readReceiptNumber({}).readInvoiceNumber({}).readAmount({}).readSendingCount({});

    // The amount is 0.00 because an invoice is computed from its invoice amount, and readAmount
    // fills only the stored one.
    EXPECT_EQ(textOf(receipt.vatAttributes(true)),
              "Amount=0.00 IssueDate=I CreateDate=C ReceiptNumber=4000000000 InvoiceNumber=F1 ParagonNumber=7 "
              "Paragon=1 ReceiptType=UF");
    EXPECT_EQ(receipt.amount(false), 8.5);
    // Reading drops the blank and the hyphen from the customer's id.
    EXPECT_EQ(receipt.customerId(), "SK2020123");
    EXPECT_EQ(receipt.customerIdType(), CustomerIdType::IcDph);
    EXPECT_EQ(receipt.sendingCount(), 3);
    // An unreadable sending count becomes 1, whereas an unreadable receipt number is refused.
    EXPECT_EQ(receipt.readSendingCount(with("many")).sendingCount(), 1);
    EXPECT_EQ(verdictOn([&] { receipt.readReceiptNumber(with("x")); }), "-507 Receipt number is not valid");
}

TEST_F(StoredAttributes, KeepTheVatAmountsByLevel)
{
    ReceiptData receipt;
    receipt.readBasicVatAmount(with("10")).readReducedVatAmount(with("11")).readVatAmount3(with("13"));
    receipt.readVatAmount1O(with("14")).readVatAmount2O(with("15")).readVatAmount3O(with("16")).readVatAmount3({});
    receipt.readTaxBaseBasic(with("20")).readTaxBaseReduced(with("21")).readTaxFreeAmount(with("22"));
    receipt.readTaxBase3(with("23")).readTaxBase1O(with("24")).readTaxBase2O(with("25")).readTaxBase3O(with("26"));
    // Positions follow the order of config.vatRates. Index 2 is the tax-free level: its VAT stays
    // 0 and its base comes from readTaxFreeAmount.
    EXPECT_EQ(receipt.storedVatAmounts().vat, (std::array<double, 7>{10, 11, 0, 13, 14, 15, 16}));
    EXPECT_EQ(receipt.storedVatAmounts().base, (std::array<double, 7>{20, 21, 22, 23, 24, 25, 26}));
}

TEST_F(StoredAttributes, FillAnItem)
{
    ReceiptItem item;
    item.setName("Poukaz").readQuantity(with("2.5")).readPrice(with("-4.20")).readVatRate(with("10.00"));
    // The voucher number is read before the type, the order that checkType demands for a voucher.
    item.readVoucherNumber(with("V1")).readItemType(with("VP")).readSpecialRegulation(with("UD"));
    item.readSellerId(with("123")).readSellerIdType(with("DIC")).readPrice({}).readItemType({}).readSellerId({});
    EXPECT_TRUE(item.validate().isComplete());
    EXPECT_EQ(textOf(item.attributes(true)),
              "ItemType=VP VatRate=10.00 Name=Poukaz Price=-4.20 Quantity=2.5000 SpecialRegulation=UD "
              "SellerIdType=DIC SellerId=123 VoucherNumber=V1");
}

}  // namespace
}  // namespace nolta::EKasa
