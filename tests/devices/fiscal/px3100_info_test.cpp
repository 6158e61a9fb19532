/*
 * Checks the two sources of a Px3100 record: the sixteen lines that readInfoLines() parses, and
 * the JSON that applyDeviceJson() then lays over the result. The lines carry no VAT rates, so
 * recordOfLines() adds them to make a full starting point for the JSON tests.
 */
#include "devices/fiscal/px3100_info.h"

#include <stdexcept>
#include <string>

#include <gmock/gmock.h>

#include "foundation/text.h"

namespace nolta::qm3100::dal {
namespace {

using testing::ElementsAre;

// The comma in "12,30" is deliberate: it is read as a decimal point, and the text keeps it as it
// came.
const std::string kLines =
    "-103\r\nUID\r\nOKP\r\n25031400042\r\n00042\r\n12,30\r\n11.90\r\n-5.00\r\n0.15\r\n100.00\r\n2.30\r\n1.90\r\n"
    "0.01\r\n-0.02\r\n14.03.2025\r\n09:26\r\n";

be::FullInfo recordOfLines()
{
    be::FullInfo record = readInfoLines(kLines, {}).record;
    record.vatRate = {23, 19, 0, 5, 20, 10, 0};
    return record;
}

TEST(InfoLines, AreTheLastSixteenWithoutControlAndAccentedCharacters)
{
    // Puts two older lines in front, an 0x06 and an accented letter into the UID, and leaves that
    // line with a bare line feed. The result has to be the clean text again, with CR and LF on
    // each line.
    const std::string answer = "7\r\nstale\n" + replaceAll(kLines, "UID\r", "\x06U\xE1ID") + "\x03";

    const PrinterInfo info = readInfoLines(answer, {});

    EXPECT_TRUE(info.ok);
    EXPECT_EQ(info.text, kLines + "\x03");
    EXPECT_EQ(be::lastDocumentText(info.record), replaceAll(kLines, ",", "."));
}

TEST(InfoLines, WithABlankLineAreIncomplete)
{
    const PrinterInfo info = readInfoLines(replaceAll(kLines, "OKP", "") + "\x03", {});

    EXPECT_FALSE(info.ok);
    // The fifteen lines that remain are still returned, but without the closing 0x03.
    EXPECT_EQ(info.text, replaceAll(kLines, "OKP\r\n", ""));
}

TEST(InfoLines, BeginAtTheFirstLineThatHoldsANumber)
{
    const PrinterInfo shifted = readInfoLines(replaceAll(kLines, "-103", "error"), {});
    EXPECT_FALSE(shifted.ok);
    // "error", "UID" and "OKP" are no numbers, so 00042 is the first line that can be a code.
    EXPECT_EQ(shifted.record.errCode, 42);  // The bill number before it is too large for a code.

    const PrinterInfo words = readInfoLines("no\r\nnumber\r\n", {});
    EXPECT_EQ(words.record.errCode, -999);
    EXPECT_EQ(words.text, "");
}

TEST(DeviceJson, FillsAtMostSevenLevelsAndTheIdentifiers)
{
    std::string json = R"({"billNumber":"25031400043","invoiceAmount":7.5,"uid":"O-1","vats":[)";
    // Level 1 becomes amount "10.00", tax 1.5 and rate "1%", so numbers come both as text and as
    // plain values. The eighth level has no slot and must be ignored.
    for (const char level : std::string("12345678"))
        json += replaceAll(R"({"amount":"#0.00","tax":#.5,"vatRate":"#%"},)", "#", {&level, 1});
    json.pop_back();
    be::FullInfo record = recordOfLines();

    applyDeviceJson(json + R"(],"okp":"K","billMonthNumber":43})", record);

    EXPECT_THAT(record.amount, ElementsAre(10, 20, 30, 40, 50, 60, 70));
    EXPECT_THAT(record.tax, ElementsAre(1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5));
    EXPECT_THAT(record.vatRate, ElementsAre(1, 2, 3, 4, 5, 6, 7));
    EXPECT_THAT((std::array{record.uid, record.okp, record.billNumber, record.billMonthNumber}),
                ElementsAre("O-1", "K", "25031400043", "43"));
    EXPECT_EQ(record.invoiceAmount, 7.5);
}

TEST(DeviceJson, OverwritesOnlyWhatItHolds)
{
    be::FullInfo record = recordOfLines();
    be::FullInfo expected = record;

    EXPECT_THROW(applyDeviceJson(R"({"uid":"O-1","amount":1,"tax)", record), std::runtime_error);
    applyDeviceJson(R"({"tax":9,"okp":null})", record);
    // Covers both calls above: broken JSON changes nothing, not even the uid before the break, and
    // a null or a tax outside vats is passed over.
    EXPECT_EQ(record, expected);

    applyDeviceJson(R"({"vats":[{"amount":1},{"amount":2,"tax":0.5}]})", record);
    // The first level has no tax, so 2.3 stays, and the third slot, which the JSON does not
    // mention, keeps its -5.
    expected.amount = {1, 2, -5};
    expected.tax = {2.3, 0.5};
    EXPECT_EQ(record, expected);
}

}  // namespace
}  // namespace nolta::qm3100::dal
