#include <tuple>

#include <gmock/gmock.h>

#include "ekasa/model/location.h"
#include "ekasa/model/receipt_data.h"
#include "intake/bill_loader.h"
#include "intake/conversion/parser_fixture.h"
#include "intake/deas/deas_reader.h"
#include "platform/files.h"
#include "support/source_tree.h"

namespace nolta::test {
namespace {

using EKasa::ReceiptType;

class ExampleJobs : public ParserTest {
protected:
    static std::unique_ptr<qm3100::be::Receipt> read(const std::string& name)
    {
        std::string job = platform::readFile(platform::pathText(sourceFile("examples/jobs/" + name))).value();
        if (name.starts_with("deas"))
            job = qm3100::dal::readDeasBill(job);
        return qm3100::dal::BufferBillLoader(job).readReceipts(true);
    }
};

TEST_F(ExampleJobs, EveryDocumentIsAcceptedAddsUpAndPrints)
{
    const std::tuple<std::string, ReceiptType, double> examples[] = {
        {"receipt.txt", ReceiptType::Receipt, 11.15},       {"refund.txt", ReceiptType::Receipt, -12.30},
        {"invoice_payment.txt", ReceiptType::Invoice, 246}, {"deposit.txt", ReceiptType::Deposit, 100},
        {"withdrawal.txt", ReceiptType::Withdrawal, -50},   {"paragon.txt", ReceiptType::ParagonReceipt, 12.30},
        {"deas_receipt.txt", ReceiptType::Receipt, 15.86},
    };
    for (const auto& [name, type, amount] : examples) {
        SCOPED_TRACE(name);
        const auto receipt = read(name);
        EXPECT_EQ(receipt->receiptData->receiptType(), type);
        EXPECT_NEAR(receipt->receiptData->amount(false), amount, 1e-9);
        EXPECT_NEAR(receipt->receiptData->amount(true), amount, 1e-9);

        receipt->setBillNumber("26030500042");
        receipt->setVatPayer(true);
        const std::string printed = parser().convert(ansiToCp852(receipt->text), "", kIssueDate).text;
        EXPECT_THAT(readable(printed), testing::HasSubstr(fmt::format("Suma celkom:{:11.2f} EUR", amount)));
        EXPECT_THAT(printed, testing::Not(testing::HasSubstr("^")));
    }
}

TEST_F(ExampleJobs, TheLocationIsACompleteAddress)
{
    const auto job = read("location.txt");
    ASSERT_NE(dynamic_cast<const EKasa::Address*>(job->location.get()), nullptr);
    EXPECT_TRUE(job->location->isComplete());
}

}  // namespace
}  // namespace nolta::test
