/*
 * Checks the JSON texts built for one document and for a whole day, comparing them mostly as
 * complete strings, so member order, quoting and the two decimals of an amount all count. The
 * fixture offers two starting points, the figures of a last document and the sums of a closure,
 * which most tests adjust before calling a builder. The summary is given no VAT rates and depends
 * on the sandbox's configuration for them, while the two reports find theirs in the figures.
 * Members stand in byte order, capitals first, which is why VO leads.
 */
#include "model/pos/report_documents.h"

#include <gmock/gmock.h>

#include "foundation/date_time.h"
#include "support/sandbox.h"

namespace nolta::qm3100::bll {
namespace {

using testing::AllOf;
using testing::HasSubstr;

class ReportDocuments : public testing::Test {
protected:
    // Must be set before a summary is built. The rate 0 occurs twice, so levels are told apart by
    // their position and not by their rate.
    ReportDocuments() { sandbox_.config().vatRates = {23, 19, 0, 5, 20, 10, 0}; }

    static be::FullInfo lastDocument()
    {
        // Amounts and taxes belong to the configured rates by position: 12.30 with tax 2.30 at 23,
        // and 0.15 at the third level, whose rate is 0. Levels that are left out count as zero.
        return {.errCode = 1,
                .billNumber = "25030500042",
                .billMonthNumber = "00042",
                .uid = "O-1",
                .okp = "OKP",
                .voAmount = 0.15,
                .round = 0.02,
                .amount = {12.30, 0, 0.15},
                .tax = {2.30},
                .billType = "PD"};
    }

    static dal::ClosureFigures sales()
    {
        dal::ClosureFigures figures;
        // The key is the rate, followed by gross amount and tax. The 20.15 at rate 0 still
        // contains the packaging, 0.45 - 0.30 = 0.15; the reports take that out, show 20.00 for
        // the rate and give the 0.15 as VO.
        figures.vats = {{0, {20.15, 0, 6}}, {23, {12.30, 2.30, 1}}};
        figures.packagingSale = 0.45;
        figures.packagingBuyback = -0.30;
        figures.packagingBuybackLines = 2;
        figures.specialRegulations = {{"PDP", 20}, {"RND", 0.01}};
        // Together 32.46, which is 20.15 + 12.30 and the rounding of 0.01.
        figures.payments = {{1, 12.46}, {2, 20}};
        return figures;
    }

    test::Sandbox sandbox_;
};

TEST_F(ReportDocuments, TheSummaryListsAllSevenLevels)
{
    // The billAmount is the sum of the levels, 12.30 + 0.15, without the rounding of 0.02. A
    // vatBase is amount less tax, 12.30 - 2.30 = 10.00, but stays 0.00 at rate 0 even where there
    // is an amount. The month number "00042" becomes the number 42.
    EXPECT_EQ(buildSummaryJson(lastDocument()),
              R"({"VO":"0.15","billAmount":"12.45","billMonthNumber":42,"billNumber":25030500042,"billType":"PD",)"
              R"("errCode":1,"invoiceAmount":"0.00","okp":"OKP","round":"0.02","uid":"O-1","vats":[)"
              R"({"amount":"12.30","tax":"2.30","vatBase":"10.00","vatRate":23},)"
              R"({"amount":"0.00","tax":"0.00","vatBase":"0.00","vatRate":19},)"
              R"({"amount":"0.15","tax":"0.00","vatBase":"0.00","vatRate":0},)"
              R"({"amount":"0.00","tax":"0.00","vatBase":"0.00","vatRate":5},)"
              R"({"amount":"0.00","tax":"0.00","vatBase":"0.00","vatRate":20},)"
              R"({"amount":"0.00","tax":"0.00","vatBase":"0.00","vatRate":10},)"
              R"({"amount":"0.00","tax":"0.00","vatBase":"0.00","vatRate":0}]})");
}

TEST_F(ReportDocuments, TheSummaryTellsInvoicesAndLocationsFromReceipts)
{
    auto document = lastDocument();
    // An invoice amount takes the place of the bill amount, and here the rounding is added: 99.98
    // + 0.02 = 100.00.
    document.invoiceAmount = 99.98;
    EXPECT_THAT(buildSummaryJson(document),
                AllOf(HasSubstr(R"("billAmount":"0.00")"), HasSubstr(R"("invoiceAmount":"100.00")")));
    // This uid outweighs the billType, which is still "PD".
    document.uid = "GPS";
    EXPECT_THAT(buildSummaryJson(document), HasSubstr(R"("billType":"GPS")"));
}

TEST_F(ReportDocuments, TheDailyReportKeepsRoundingAndPackagingApart)
{
    auto figures = sales();
    figures.dailyCloseNumber = 8;
    figures.from.date = parseDateTime("2025-03-05T08:00:00");
    figures.to.date = parseDateTime("2025-03-05T17:45:40");
    // These amounts include the rounding, and the report separates it by receipt type: 32.46 -
    // 0.01 = 32.45 for 'b', and 100 + 0.02 = 100.02 for 'B'.
    figures.dailySales = {{'B', {1, 100}}, {'V', {1, 50}}, {'b', {2, 32.46}}};
    figures.receiptRounding = 0.01;
    figures.invoiceRounding = -0.02;
    figures.invoicePayments = 100.02;
    // Entries of one kind are merged with their repairs: two discounts of -2 and a repair of 0.5
    // give three of -1.50. "Unknown" is neither listed nor summed, so the total is -1 + 1.23 -
    // 1.50 - 0.30 = -1.57.
    figures.negativeItems = {{"Return", {1, -1, 1}}, {"Discount", {2, -2, 2}}, {"Unknown", {1, -9, 8}}};
    figures.repairItems = {{"Discount", {1, 0.5, 2}}, {"Correction", {1, 1.23, 7}}};

    // The dayAmount is 32.46 + 100.00 and leaves out the 50 of 'V'. RND is the sum of both
    // roundings, 0.01 - 0.02 = -0.01, and not the 0.01 that sales() put among the special
    // regulations.
    EXPECT_EQ(buildDailyReportJson(figures),
              R"({"dailyCloseNumber":8,"dailySales":[)"
              R"({"RND":"-0.02","amount":"100.02","count":1,"receiptType":"B"},)"
              R"({"RND":"0.00","amount":"50.00","count":1,"receiptType":"V"},)"
              R"({"RND":"0.01","amount":"32.45","count":2,"receiptType":"b"}],)"
              R"("dailySums":{"VO":"0.15","billAmount":"32.46","dayAmount":"132.46","invoiceAmount":"100.00",)"
              R"("round":"-0.01","tax":"2.30","vatBase":"10.00","vatFree":"20.00"},)"
              R"("dateFrom":"2025-03-05T08:00:00","dateTo":"2025-03-05T17:45:40","name":"dailyReport",)"
              R"("negativeItems":{"amount":"-1.57","count":7,"items":[)"
              R"({"amount":"-1.00","count":1,"doc":"Vratenie tovaru","type":"V"},)"
              R"({"amount":"1.23","count":1,"doc":"Oprava predaja","type":"OP"},)"
              R"({"amount":"-1.50","count":3,"doc":"Zlava","type":"Z"},)"
              R"({"amount":"-0.30","count":2,"doc":"Vratne obaly","type":"VO"}]},)"
              R"("payments":[{"amount":"12.46","type":1},{"amount":"20.00","type":2}],)"
              R"("specialRegulations":[{"amount":"20.00","type":"PDP"},{"amount":"-0.01","type":"RND"},)"
              R"({"amount":"0.15","type":"VO"}],)"
              R"("vats":[{"amount":"20.00","tax":"0.00","vatBase":"0.00","vatRate":0},)"
              R"({"amount":"12.30","tax":"2.30","vatBase":"10.00","vatRate":23}]})");
}

TEST_F(ReportDocuments, AnEmptyDayStillHasOneRateAndItsRounding)
{
    // RND and one zero rate appear even without sales, whereas VO is missing when there was no
    // packaging.
    EXPECT_THAT(buildDailyReportJson({}),
                HasSubstr(R"("specialRegulations":[{"amount":"0.00","type":"RND"}],)"
                          R"("vats":[{"amount":"0.00","tax":"0.00","vatBase":"0.00","vatRate":0}])"));
}

TEST_F(ReportDocuments, LargeNegativeSumsKeepTheirCents)
{
    dal::ClosureFigures figures;
    // A 32-bit float moves in steps of 0.125 at this size and would lose the cents.
    figures.negativeItems = {{"Return", {1, -1234567.01, 1}}, {"Discount", {1, -0.02, 2}}};
    EXPECT_THAT(buildDailyReportJson(figures), HasSubstr(R"("negativeItems":{"amount":"-1234567.03")"));
}

TEST_F(ReportDocuments, TheBillReportDescribesOneDocumentOrIsANak)
{
    auto figures = sales();
    // The sums alone make no document: without its number and other particulars the answer is the
    // single control character NAK instead of JSON.
    EXPECT_EQ(buildBillReportJson(figures), "\x15");

    figures.uniqueNumber = "25030500042";
    figures.number = 42;
    figures.billType = "PD";
    figures.transactionId = "T-7";
    figures.okp = "OKP";
    figures.mailAddr = "a@b.sk";
    figures.amount = 32.46;
    figures.round = 0.01;
    figures.date = parseDateTime("2025-03-05T08:00:00");
    // Packaging counts as one item here, although the figures have two buyback lines and the daily
    // report counts both.
    EXPECT_EQ(
        buildBillReportJson(figures),
        R"({"VO":"0.15","billAmount":"32.46","billMonthNumber":42,"billNumber":25030500042,"billType":"PD",)"
        R"("dateCreate":"2025-03-05T08:00:00","dateRegister":null,"email":"a@b.sk","invoiceAmount":"0.00",)"
        R"("name":"billReport","negativeItems":{"amount":"-0.30","count":1,"items":[)"
        R"({"amount":"-0.30","count":1,"doc":"Vratne obaly","type":"VO"}]},"okp":"OKP",)"
        R"("payments":[{"amount":"12.46","type":1},{"amount":"20.00","type":2}],"receiptId":"T-7","round":"0.01",)"
        R"("specialRegulations":[{"amount":"20.00","type":"PDP"},{"amount":"0.01","type":"RND"},)"
        R"({"amount":"0.15","type":"VO"}],"uid":"",)"
        R"("vats":[{"amount":"20.00","tax":"0.00","vatBase":"0.00","vatRate":0},)"
        R"({"amount":"12.30","tax":"2.30","vatBase":"10.00","vatRate":23}],"version":"1.0.0"})");

    // Taken as it is, without adding the rounding of 0.01, unlike the invoice amount of the
    // summary.
    figures.invoicePayments = 32.45;
    EXPECT_THAT(buildBillReportJson(figures),
                AllOf(HasSubstr(R"("billAmount":"0.00")"), HasSubstr(R"("invoiceAmount":"32.45")")));
}

}  // namespace
}  // namespace nolta::qm3100::bll
