/*
 * Checks how a fiscal record is derived from an answered receipt and, separately, from stored
 * message text. The fixture's answered() parses a printer job, gives it a server answer and,
 * unless the job is a location, a request and receipt data; a test may then change the receipt
 * before it compares the record. Amounts and taxes are held by slot in the order of the configured
 * VAT rates, so 23 % is slot 0, 0 % is slot 2 and 5 % is slot 3.
 */
#include "devices/fiscal/document_record.h"

#include <string>

#include <gmock/gmock.h>

#include "devices/fiscal/ekasa_messages.h"
#include "devices/fiscal/fiscal_rig.h"
#include "ekasa/client/envelope.h"
#include "ekasa/model/receipt_data.h"
#include "ekasa/model/soap_fault.h"

namespace nolta::qm3100::dal {
namespace {

using be::FullInfo;
using testing::DoubleNear;
using testing::Each;
using testing::ElementsAre;

// The lines add up to 12.30 + 10.50 + 0.45 - 0.13 = 23.12, the total after ESC k.
const std::string kSale =
    "\033b^DChlieb^k^Q1^k\0331NNN 12.30\r\n^DKniha^k^Q1^k\033GNNN 10.50\r\n"
    "^DFlasa^k^Q3^k\0337NNN 0.45\r\n^DFlasa^k^Q1^k\0338ANN -0.13\r\n\033k 23.12\r\n\033e";

// std::array fills a shorter list up with zeros, so {2.30} also demands that the other slots are
// zero.
auto areAmounts(const std::array<double, FullInfo::kLevels>& expected)
{
    return testing::Pointwise(DoubleNear(1e-9), expected);
}

class DocumentRecord : public testing::Test {
protected:
    DocumentRecord() { sandbox.config().vatRates = {23, 19, 0, 5, 20, 10, 0}; }

    /// The job as it stands after the server has answered.
    static be::Receipt answered(const std::string& job, const std::string& answer = test::confirmation())
    {
        be::Receipt receipt = test::receiptOf(job, true);
        const bool location = receipt.isLocationDocument();
        receipt.response = EKasa::Envelope::create(location ? EKasa::MessageKind::LocationResponse
                                                            : EKasa::MessageKind::ReceiptResponse);
        receipt.response->loadResponse(answer);
        receipt.setBillNumber("25031300042");
        if (!location) {
            receipt.request = std::make_unique<EKasa::Envelope>(test::receiptRequest());
            receipt.receiptData->setReceiptNumber(42).setCreateDate("2025-03-13T17:05:00+01:00");
            // This comes on top of the job's own lines: the sale of 23.12 ends at 23.10.
            receipt.receiptData->setAddedRounding(-0.02);
            receipt.setVatPayer(true);
        }
        return receipt;
    }

    test::Sandbox sandbox;
    test::FakeClock clock;
};

TEST_F(DocumentRecord, OfASaleCountsTheRoundingAsTurnoverWithoutVat)
{
    const FullInfo record = recordOfReceipt(answered(kSale));

    EXPECT_EQ(record.errCode, 1);
    EXPECT_THAT((std::array{record.uid, record.okp, record.billNumber, record.billMonthNumber, record.billType,
                            record.date, record.time}),
                ElementsAre(test::kUid, test::kOkp, "25031300042", "00042", "PD", "13.03.2025", "17:05"));
    // Slot 2 takes both Flasa lines and the rounding, 0.45 - 0.13 - 0.02 = 0.30, while voAmount
    // leaves the rounding out and stays at 0.32. The tax is the part contained in the price: 12.30
    // * 23 / 123 = 2.30 and 10.50 * 5 / 105 = 0.50.
    EXPECT_THAT(record.amount, areAmounts({12.30, 0, 0.30, 10.50}));
    EXPECT_THAT(record.tax, areAmounts({2.30, 0, 0, 0.50}));
    EXPECT_EQ(record.vatRate, sandbox.config().vatRates);
    EXPECT_NEAR(record.voAmount, 0.32, 1e-9);
    EXPECT_EQ(record.round, -0.02);
}

TEST_F(DocumentRecord, OfANonPayerHasEverythingWithoutVat)
{
    be::Receipt receipt = answered(kSale);
    receipt.setVatPayer(false);

    const FullInfo record = recordOfReceipt(receipt);

    // All lines and the rounding meet in slot 2: 12.30 + 10.50 + 0.45 - 0.13 - 0.02 = 23.10.
    EXPECT_THAT(record.amount, areAmounts({0, 0, 23.10}));
    EXPECT_THAT(record.tax, Each(0));
}

TEST_F(DocumentRecord, OfAnInvoicePaymentKeepsTheRoundingApart)
{
    const FullInfo record = recordOfReceipt(
        answered("\033B^IFA1^k\0330NNN 99.98\r\n^DZaokruhlenie^k^Q1^k\0333NNC 0.02\r\n\033k 100.00\r\n\033e"));

    EXPECT_EQ(record.billType, "UF");
    EXPECT_NEAR(record.invoiceAmount, 99.98, 1e-9);
    // The 99.98 of the invoice stays out of the slots; only the job's rounding line gets in. The
    // same line decides round, not the -0.02 that answered() sets.
    EXPECT_THAT(record.amount, areAmounts({0, 0, 0.02}));
    EXPECT_EQ(record.round, 0.02);
}

TEST_F(DocumentRecord, OfADepositOrALocationHasNoAmounts)
{
    const FullInfo deposit = recordOfReceipt(answered("\033V\033k 50.00\r\n\033e"));
    EXPECT_EQ(deposit.billType, "VK");
    EXPECT_THAT(deposit.amount, Each(0));
    // Zero although answered() has put -0.02 into the receipt data.
    EXPECT_EQ(deposit.round, 0);

    FullInfo location = be::defaultFullInfo();
    location.uid = "GPS";
    EXPECT_EQ(recordOfReceipt(answered("\033G\r\n^OTrh^k\r\n\033e", test::confirmation("Location"))), location);
}

TEST_F(DocumentRecord, OfAnOfflineSaleStandsWithItsOkp)
{
    const FullInfo record = recordOfReceipt(answered(kSale, EKasa::soapFaultText(200, "No connection")));

    EXPECT_EQ(record.errCode, 1);
    EXPECT_EQ(record.uid, "OFFLINE");
    // The OKP is part of the request, so it is known even when the server gave no confirmation.
    EXPECT_EQ(record.okp, test::kOkp);
}

TEST_F(DocumentRecord, OfASaleThatDoesNotStandHasOnlyTheCode)
{
    be::Receipt receipt = answered(kSale, EKasa::soapFaultText(-103, "Rejected"));
    // The receipt still holds an OKP and amounts, and the comparison with a default record proves
    // that none of them gets through.
    FullInfo expected = be::defaultFullInfo();

    expected.errCode = -103;
    EXPECT_EQ(recordOfReceipt(receipt), expected);

    receipt.response.reset();
    expected.errCode = -10001;
    EXPECT_EQ(recordOfReceipt(receipt), expected);
}

TEST_F(DocumentRecord, IsRebuiltFromTheStoredMessages)
{
    // The stored text is the request with the confirmation directly behind it, two XML documents
    // in one string.
    const FullInfo record = recordOfStoredDocument(test::receiptRequest() + test::confirmation(), "25031300042");

    EXPECT_THAT((std::array{record.uid, record.okp, record.billNumber, record.billMonthNumber, record.billType,
                            record.date, record.time}),
                ElementsAre(test::kUid, test::kOkp, "25031300042", "00042", "PD", "13.03.2025", "17:05"));
    // The rate 0.00 fits slots 2 and 6 of the configuration; the 3.00 belongs in the first of
    // them.
    EXPECT_THAT(record.amount, areAmounts({12.30, 0, 3.00}));
    EXPECT_THAT(record.tax, areAmounts({2.30}));

    // A request alone still yields a record, only without a UID, whereas a confirmation alone
    // yields nothing beyond the defaults.
    EXPECT_EQ(recordOfStoredDocument(test::receiptRequest(), "25031300042").uid, "NONE");
    EXPECT_EQ(recordOfStoredDocument(test::confirmation(), "25031300042"), be::defaultFullInfo());
}

}  // namespace
}  // namespace nolta::qm3100::dal
