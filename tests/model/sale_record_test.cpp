/*
 * Checks how a receipt and the server's answer to it become the record kept for closures. The
 * fixture builds a complete document from receipt data and an answer; most tests then look at the
 * record directly, while the first one stores it in a database file and reads it back as closure
 * figures. That round trip covers the VAT levels, the code page and the lookup by transaction
 * together. Amounts are followed by their item codes, whose characters decide the level, the sign
 * and the special treatment.
 */
#include "model/documents/sale_record.h"

#include <gmock/gmock.h>

#include "ekasa/client/envelope.h"
#include "ekasa/model/fixtures.h"
#include "intake/bill_loader.h"
#include "platform/code_page.h"

namespace nolta::qm3100::bll {
namespace {

using EKasa::ReceiptType;
using test::receiptOf;
using testing::DoubleEq;
using testing::ElementsAre;
using testing::FieldsAre;

constexpr const char* kUid = "O-0123456789ABCDEF0123456789ABCDEF";
constexpr const char* kRegistered = R"(<v2:RegisterReceiptResponse><v2:ReceiptData )"
                                    R"(Id="O-0123456789ABCDEF0123456789ABCDEF"/></v2:RegisterReceiptResponse>)";
// A fault takes the place of the registration here, so this answer carries no Id.
constexpr const char* kOffline = R"(<env:Fault ek:EkasaErrorCode="200"/>)";

class SaleRecord : public test::EKasaModelTest {
protected:
    static be::Receipt document(const EKasa::ReceiptData& data, bool vatPayer = true,
                                const std::string& answer = kRegistered)
    {
        // The loader reads an empty job, which yields a receipt in the state that real ones have;
        // the data under test then replaces what was read. The escape is octal because \x1B would
        // swallow the following b or e as further hexadecimal digits.
        be::Receipt receipt = std::move(*dal::BufferBillLoader("\033b\033e").readReceipts(false));
        receipt.receiptData = std::make_unique<EKasa::ReceiptData>(data);
        receipt.setBillNumber("25031400042");
        receipt.setVatPayer(vatPayer);
        receipt.response = EKasa::Envelope::create(EKasa::MessageKind::ReceiptResponse);
        receipt.response->loadResponse("<env:Envelope><env:Body>" + answer + "</env:Body></env:Envelope>");
        return receipt;
    }
};

TEST_F(SaleRecord, EachLevelReachesTheClosureUnderItsOwnRate)
{
    // Levels collect several codes: 24.60 - 12.30 = 12.30 at 23, and 7 + 0.45 - 0.30 = 7.15 at 0.
    // The codes ending in R land at 20, 10 and 8, although 4BNN, which also begins with 4, belongs
    // to 23.
    auto data = receiptOf({{"1NNN", 24.60},
                           {"4BNN", 12.30},
                           {"2NNN", 23.80},
                           {"GNNN", 31.50},
                           {"3NNN", 7},
                           {"7NNN", 0.45},
                           {"8ANN", 0.30},
                           {"4ANR", -48},
                           {"5ANR", -55},
                           {"HANR", -64.80}});
    data.setExtraText("Účet 7").setEmail("a@b.sk");
    dal::SummaryService sales(sandbox.path("sales.db"), 40, {});
    // The payments add up to the items' total, -100 + 6.95 = -93.05.
    storeSale(sales, "CHDU-1", document(data.finish()), {{1, -100}, {2, 6.95}});

    // The extra text serves as the transaction's key, and it is stored in code page 1250, so the
    // search has to use the same bytes.
    const auto figures =
        sales.readSaleSummary("CHDU-1", dal::ClosureKind::DocumentByTransaction, {"Účet 7"_cp1250, ""});
    const std::tuple<double, double, double> levels[] = {{23, 12.30, 2.30}, {19, 23.80, 3.80}, {5, 31.50, 1.50},
                                                         {0, 7.15, 0},      {20, -48, -8},     {10, -55, -5},
                                                         {8, -64.80, -4.80}};
    // Sums of doubles may differ in their last bits, hence DoubleEq. The third field is left open.
    for (const auto& [rate, gross, tax] : levels)
        EXPECT_THAT(figures.vats.at(rate), FieldsAre(DoubleEq(gross), DoubleEq(tax), testing::_)) << rate;
    // The number 42 comes from the end of the bill number, 25031400042.
    EXPECT_EQ(std::tie(figures.uniqueNumber, figures.number, figures.uid, figures.mailAddr, figures.amount),
              std::tuple("25031400042", 42, kUid, "a@b.sk", -93.05));
    EXPECT_THAT(figures.payments, ElementsAre(std::pair(1, -100), std::pair(2, 6.95)));
    // The job gave these two without their minus sign.
    EXPECT_EQ(figures.negativeItems.at("Zľava"_cp1250).amount, -12.30);
    EXPECT_EQ(figures.packagingBuyback, -0.30);
}

TEST_F(SaleRecord, ItemsAreInCodePage1250AndCarryARateOnlyForAVatPayer)
{
    auto data = receiptOf({});
    data.addItem(test::itemOf({"2NNN", 11.90}).setName("Čaj").setMText("škat.").setQuantity(2));

    EXPECT_THAT(buildSaleRecord(document(data), {}).items,
                ElementsAre(FieldsAre("2NNN", 11.90, 19, "Čaj"_cp1250, "škat."_cp1250, 2)));

    // Without a VAT payer the whole 11.90 moves to the VAT-free amount, and rate, base and tax
    // stay 0.
    const auto sale = buildSaleRecord(document(data, false), {});
    EXPECT_EQ(std::tie(sale.items.at(0).vat, sale.rva, sale.tbr, sale.tfa), std::tuple(0, 0, 0, 11.90));
}

TEST_F(SaleRecord, TheLetterAndTheAmountFollowTheReceiptType)
{
    // Both amounts are set and differ, so that a record using the wrong one shows: an invoice must
    // take 70, a deposit or withdrawal 50.
    const auto withAmount = [](ReceiptType type) {
        auto data = receiptOf({}, type);
        data.setInvoiceAmount(70).assignAmount(50);
        return data;
    };
    // A paragon number sets the flag and leaves the letter alone. A withdrawal turns its 50 into
    // -50.
    const std::tuple<EKasa::ReceiptData, char, double, bool> cases[] = {
        {receiptOf({{"1NNN", 5}}), 'b', 5, false},
        {receiptOf({{"1NNN", 5}}).setParagonNumber(3), 'b', 5, true},
        {receiptOf({{"1NNN", 5}}, ReceiptType::Invalid), 'N', 5, false},
        {withAmount(ReceiptType::Invoice), 'B', 70, false},
        {withAmount(ReceiptType::Invoice).setParagonNumber(3), 'B', 70, true},
        {withAmount(ReceiptType::Deposit), 'V', 50, false},
        {withAmount(ReceiptType::Withdrawal), 'v', -50, false},
    };
    for (const auto& [data, letter, amount, isParagon] : cases) {
        const auto sale = buildSaleRecord(document(data), {});
        EXPECT_EQ(std::tie(sale.type, sale.amount, sale.isParagon), std::tie(letter, amount, isParagon));
    }
}

TEST_F(SaleRecord, RoundingIsKeptByItsSignAndOutOfTheVatFreeAmount)
{
    // The total contains the rounding, 1.23 + 0.02 = 1.25 and 1.21 - 0.01 = 1.20. The code ending
    // in C keeps it from being counted as a VAT-free sale, so tfa remains 0.
    const auto up = buildSaleRecord(document(receiptOf({{"1NNN", 1.23}, {"3NNC", 0.02}}).finish()), {});
    const auto down = buildSaleRecord(document(receiptOf({{"1NNN", 1.21}, {"6ANC", -0.01}}).finish()), {});
    EXPECT_EQ(std::tie(up.amount, up.rnd, up.rndNeg, up.tfa), std::tuple(1.25, 0.02, 0, 0));
    EXPECT_EQ(std::tie(down.amount, down.rnd, down.rndNeg, down.tfa), std::tuple(1.20, 0, -0.01, 0));
}

TEST_F(SaleRecord, AnOfflineDocumentCountsButHasNoIdentifierYet)
{
    const auto sale = buildSaleRecord(document(receiptOf({{"1NNN", 5}}), true, kOffline), {});
    EXPECT_EQ(std::tie(sale.uid, sale.errCode), std::tuple("", 1));
}

}  // namespace
}  // namespace nolta::qm3100::bll
