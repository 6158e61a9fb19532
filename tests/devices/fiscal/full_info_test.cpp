/*
 * Checks the sixteen lines of text that describe the last document, for a default record and for
 * one with each printed field set.
 */
#include "devices/fiscal/full_info.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/sandbox.h"

namespace nolta::qm3100::be {
namespace {

TEST(LastDocumentText, OfTheDefaultRecordIsNeutralAndDatedNow)
{
    const test::Sandbox sandbox;
    // A default record takes its date and time from the clock; the seconds are dropped.
    const test::FakeClock clock("2025-03-04T09:06:53");

    EXPECT_FALSE(FullInfo().hasData());
    EXPECT_TRUE(defaultFullInfo().hasData());
    EXPECT_EQ(lastDocumentText(defaultFullInfo()),
              "1\r\nNONE\r\nNONE\r\n00000000000\r\n00000\r\n0.00\r\n0.00\r\n0.00\r\n0.00\r\n0.00\r\n0.00\r\n0.00\r\n"
              "0.00\r\n0.00\r\n04.03.2025\r\n09:06\r\n");
}

TEST(LastDocumentText, PutsEachFieldOnItsLine)
{
    FullInfo record;
    record.errCode = -103;
    record.okp = "OKP";
    record.billNumber = "25031400042";
    record.billMonthNumber = "00042";
    // In binary, 0.3 - 0.1 - 0.2 is slightly below zero and must not be printed as "-0.00". The 99
    // here and in tax lies beyond the printed slots and must not appear.
    record.amount = {12.3, -11.9, 0.3 - 0.1 - 0.2, 99};
    record.tax = {2.3, -1.9, 99};
    record.voAmount = 0.15;
    record.invoiceAmount = 1000;
    record.roundPositiveText = "0.01";
    record.roundNegativeText = "-0.02";
    record.date = "14.03.2025";
    record.time = "09:26";

    EXPECT_EQ(lastDocumentText(record),
              "-103\r\nNONE\r\nOKP\r\n25031400042\r\n00042\r\n12.30\r\n-11.90\r\n0.00\r\n0.15\r\n1000.00\r\n2.30\r\n"
              "-1.90\r\n0.01\r\n-0.02\r\n14.03.2025\r\n09:26\r\n");
}

}  // namespace
}  // namespace nolta::qm3100::be
