/*
 * Checks, byte for byte, the jobs built for deposits, withdrawals, invoice payments, coin counts,
 * locations and closures. The print methods leave their job in text(), where the next call
 * replaces it, so a test compares before it prints again; locationJob and closureJob return
 * theirs. Tender amounts go in as whole cents and come out with two decimals.
 */
#include "model/jobs/operator_jobs.h"

#include <sstream>

#include <gmock/gmock.h>

#include "ekasa/model/location.h"
#include "platform/code_page.h"
#include "support/fake_clock.h"
#include "support/sandbox.h"

namespace nolta::qm3100::bll {
namespace {

using testing::HasSubstr;

class OperatorJobs : public testing::Test {
protected:
    test::Sandbox sandbox;
    test::FakeClock clock{"2025-03-14T09:26:53"};
    CashPrintout printout{sandbox.config()};
};

TEST_F(OperatorJobs, ADepositListsTheTendersInUseAndAWithdrawalNegatesThem)
{
    // A tender's place in the list is its number: the first value becomes P1 and the eighth P8,
    // and the zeros between them get no record. 15,000,001 and 5 cents make 150000.06.
    printout.printMoneyOperation({15'000'001, 0, 0, 0, 0, 0, 0, 5}, {"Vyhotovil: Eva", "Note"}, false);
    EXPECT_EQ(printout.text(),
              "\033V^t\033P1 150000.01 EUR\r\n\033P8 0.05 EUR\r\n\033k 150000.06\r\nVyhotovil: Eva\r\nNote\r\n\033e");

    printout.printMoneyOperation({5000}, {}, true);
    EXPECT_EQ(printout.text(), "\033v^t\033P1 -50.00 EUR\r\n\033k -50.00\r\n\033e");

    // With no tender at all the total record is still written, and its zero has no minus sign.
    printout.printMoneyOperation({}, {}, true);
    EXPECT_EQ(printout.text(), "\033v^t\033k 0.00\r\n\033e");
}

TEST_F(OperatorJobs, AnInvoicePaymentAndItsCancellationKeepTheirColumns)
{
    const std::string indent(24, ' ');
    printout.printInvoicePayment({.invoiceNumber = "FA.7",
                                  .amount = 10'050,
                                  .tenders = {50, 10'000},
                                  .customer = "ACME",
                                  .signature = {"", "N"}});
    EXPECT_EQ(printout.text(), "\033B^t ^IFA.7^k\r\n" + indent +
                                   "\0330NNN  100.50 EUR\r\n\033k   100.50\r\n"
                                   "\033P1     0.50 EUR\r\n\033P2   100.00 EUR\r\n" +
                                   "Odberateľ: ACME\r\nN\r\n\033e"_cp1250);

    // The amounts of a cancellation are given as positive cents; the flag negates them and turns
    // the item record's 0NNN into 9ANN.
    printout.printInvoicePayment({.invoiceNumber = "7", .amount = 900, .tenders = {900}, .cancellation = true});
    EXPECT_EQ(printout.text(),
              "\033B^t ^I7^k\r\n" + indent + "\0339ANN   -9.00 EUR\r\n\033k    -9.00\r\n\033P1    -9.00 EUR\r\n\033e");
}

TEST_F(OperatorJobs, TypedTextCannotOpenARecordOrACaretCode)
{
    // The escape byte, the caret and the line break are dropped while the letters around them
    // stay. With its escape byte kept, "P2 5" would be a tender record of its own.
    printout.printMoneyOperation({100}, {"a\033P2 5", "b^k\r\nc"}, false);
    EXPECT_THAT(printout.text(), testing::EndsWith("\033k 1.00\r\naP2 5\r\nbkc\r\n\033e"));
    EXPECT_EQ(locationJob(EKasa::Other("a^k\033e")), "\033G\r\n^Oake^k\r\n\033e");
}

TEST_F(OperatorJobs, CoinCountingListsWhatWasCounted)
{
    sandbox.config().footer = "0x0D,0x1D,0x56,0x42,0x00";
    // Each entry is a denomination and its count. The 1 EUR entry with count 0 gets no line; 2 x
    // 500 and 3 x 0.50 give 1001.50.
    const CountedMoney euros[] = {{1, 0}, {500, 2}};
    const CountedMoney cents[] = {{50, 3}};
    printout.printCoinCounting(euros, cents);

    const std::string rule = std::string(40, '-') + "\r\n";
    // The footer ends in a zero byte, which is appended as a char because text taken from a
    // literal stops before it.
    EXPECT_EQ(printout.text(), "\033n\r\n" + rule + "MINCOVKA             14.03.2025 09:26:53\r\n" + rule +
                                   "   500 EUR  x        2 ks =     1000 EUR\r\n"
                                   "    50 CENT x        3 ks =     1.50 EUR\r\n" +
                                   rule + "Celkom                       1001.50 EUR\r\n" + rule + "\r\035VB" + '\0' +
                                   "\033e");
}

/// Every line keeps to the paper's 40 columns, also at the most that the form's seven digits allow of each.
TEST_F(OperatorJobs, CoinCountingKeepsEveryCentOfAHugeCountWithinTheLine)
{
    // The total is 700,499,929,951 cents, far beyond 32 bits. The ten digits of 4999999500 take
    // two of the three blanks that stand before 500 in a small count.
    const CountedMoney euros[] = {{200, 9'999'999}, {500, 9'999'999}};
    const CountedMoney cents[] = {{1, 1}, {50, 9'999'999}};
    printout.printCoinCounting(euros, cents);
    EXPECT_THAT(printout.text(), HasSubstr("\r\n 500 EUR  x  9999999 ks = 4999999500 EUR\r\n"));
    EXPECT_THAT(printout.text(), HasSubstr("\r\n  50 CENT x  9999999 ks = 4999999.50 EUR\r\n"));
    EXPECT_THAT(printout.text(), HasSubstr("\r\nCelkom" + std::string(17, ' ') + "7004999299.51 EUR\r\n"));
    std::istringstream lines(printout.text());
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 41U) << line;  // With its CR.
}

TEST_F(OperatorJobs, ALocationHasTheFieldsOfItsKind)
{
    EXPECT_EQ(locationJob(EKasa::Gps(17.5, 48.125)), "\033G\r\n^GX17.5000000000^k\r\n^GY48.1250000000^k\r\n\033e");

    EKasa::PhysicalAddress address;
    address.setMunicipality("Žilina");
    address.setStreetName("Hlavná");
    EXPECT_EQ(locationJob(address), "\033G\r\n^AMŽilina^k\r\n^ASHlavná^k\r\n\033e"_cp1250);

    // The lines keep their own order, whatever the order of the setters.
    address.setPropertyRegistrationNumberDigits("77");
    address.setPostalCode("01001");
    address.setBuildingNumber("5/A");
    EXPECT_THAT(locationJob(address), testing::EndsWith("^k\r\n^AB5/A^k\r\n^AP01001^k\r\n^AN77^k\r\n\033e"));
}

TEST_F(OperatorJobs, AClosureCommandCarriesItsRange)
{
    using dal::ClosureKind;
    EXPECT_EQ(closureJob(ClosureKind::Daily, {}), "\033d\033e");
    EXPECT_EQ(closureJob(ClosureKind::Intermediate, {}), "\033x\033e");
    EXPECT_EQ(closureJob(ClosureKind::Monthly, {}), "\033m\033e");

    // ofMonth starts at the given day, not at the first, and ends with the month: 10 to 29
    // February in a leap year, 5 to 31 December.
    const std::time_t leapFebruary = test::moment("2024-02-10T00:00:00");
    const std::time_t december = test::moment("2024-12-05T00:00:00");
    // S marks a range of numbers and D a range of dates, and a CR ends each bound.
    const std::pair<be::Interval, const char*> cases[] = {
        {{"24021000001", "24021000009"}, "\033XS24021000001\r24021000009\r\033e"},
        {be::Interval::ofDates(leapFebruary, december), "\033XD20240210\r20241205\r\033e"},
        {be::Interval::ofMonth(leapFebruary), "\033XD20240210\r20240229\r\033e"},
        {be::Interval::ofMonth(december), "\033XD20241205\r20241231\r\033e"},
    };
    for (const auto& [interval, job] : cases)
        EXPECT_EQ(closureJob(ClosureKind::Range, interval), job);
}

}  // namespace
}  // namespace nolta::qm3100::bll
