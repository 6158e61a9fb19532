/*
 * Checks the small helpers for text, numbers, bytes, Base64 and dates. They share a tolerant
 * style: odd input mostly gives a partial or empty result, and a few cases throw instead. The date
 * tests fix the clock in July, so that a winter date shows whether the offset of the wrong season
 * is used.
 */
#include "foundation/text.h"

#include <gtest/gtest.h>

#include "foundation/base64.h"
#include "foundation/bytes.h"
#include "foundation/date_time.h"
#include "foundation/numbers.h"
#include "support/fake_clock.h"
#include "support/sandbox.h"

namespace nolta {
namespace {

using namespace std::string_literals;

TEST(Text, TrimKeepsAccentedLettersButTheFilterDropsThem)
{
    EXPECT_EQ(trim("\x03 \tčaj á\r\n"_cp1250), "čaj á"_cp1250);
    // ESC stops the trimming, as it begins a printer command, and the 0x14 at the end stays too.
    // The literals are split because a hex escape would otherwise take the "e" as another digit.
    EXPECT_EQ(trim("\x13\x1B"
                   "e\x14"),
              "\x1B"
              "e\x14");
    // 0xE1 is dropped as well, as happens when a byte above 127 is compared as a negative char.
    EXPECT_EQ(removeCharsBelow("A\nB\xE1", 32), "AB");
}

TEST(Text, RangesAndWrapping)
{
    // The brackets are optional, and neither they nor the dash of a range match themselves.
    EXPECT_TRUE(matchesCharRanges("1Af", "[0-9a-fA-F]"));
    EXPECT_FALSE(matchesCharRanges("1-A", "0-9a-zA-Z"));
    EXPECT_FALSE(matchesCharRanges("[", "[0-9a-fA-F]"));
    EXPECT_EQ(wrapLines("0123456789", 5), "01234\r\n56789\r\n");
    // Inserted text isn't searched again; otherwise replacing "a" with "aa" would never end.
    EXPECT_EQ(replaceAll("aXa", "a", "aa"), "aaXaa");
    EXPECT_EQ(repeatChar(-1, '-'), "");
}

TEST(Numbers, AreReadTolerantly)
{
    // The columns are the results of parseDecimal and parseDouble. The first skips what doesn't
    // fit and goes on, so "12-3" is 123 and "-1.2.3" is -1.23. The second stops there, with 12 and
    // -1.2. Both take a comma as the decimal point and skip spaces and leading letters.
    const std::tuple<const char*, double, double> cases[] = {{"1,5", 1.5, 1.5},      {"-1.2.3", -1.23, -1.2},
                                                             {"12-3", 123, 12},      {"EUR -,5", -0.5, -0.5},
                                                             {"1 234.", 1234, 1234}, {"-", 0, 0},
                                                             {"abc", 0, 0}};
    for (const auto& [text, decimal, number] : cases) {
        EXPECT_EQ(parseDecimal(text), decimal) << text;
        EXPECT_EQ(parseDouble(text), number) << text;
    }
    // Reading stops at the first character that isn't a digit, and no digits at all give 0. A
    // minus sign or a value beyond 32 bits throws.
    EXPECT_EQ(digitsToInt("12 ks"), 12u);
    EXPECT_EQ(digitsToInt("abc"), 0u);
    EXPECT_THROW(digitsToInt("-5"), std::invalid_argument);
    EXPECT_THROW(digitsToInt("4294967296"), std::invalid_argument);
}

TEST(Bytes, AreReadInTheirOrder)
{
    // The top byte is above 127 to show that it isn't sign-extended into the others.
    EXPECT_EQ(bytesToUInt32("\x01\x02\x03\xF4tail"), 0xF4030201u);
    EXPECT_EQ(uint32ToBytes(0xF4030201u), "\x01\x02\x03\xF4");
    EXPECT_EQ(bytesToUInt64BE("\xF1\0\0\0\0\0\x01\0"s), 0xF100000000000100u);
    // Too few bytes give 0 rather than a partial number.
    EXPECT_EQ(bytesToUInt32BE("abc"), 0u);
    // Empty entries are skipped, the 0x prefix is optional, and 0x1FF keeps its low byte, FF.
    EXPECT_EQ(parseHexByteList("0x1B,, 70,0x1FF,"), "\x1B\0\x70\xFF"s);
}

TEST(Base64, FollowsTheStandardAndStopsAtAStranger)
{
    const std::pair<std::string, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\0"s, "+/8A"}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(base64Encode(bytes), text);
        EXPECT_EQ(base64Decode(text), bytes);
        EXPECT_TRUE(isBase64(text));
    }
    // Decoding stops at the space. "YW" holds twelve bits, which make "a", and the four left over
    // are dropped.
    EXPECT_EQ(base64Decode("YW Jj"), "a");
    EXPECT_FALSE(isBase64("YW J"));
}

TEST(DateTime, AWinterTimeReadInSummerKeepsItsHour)
{
    const test::Sandbox sandbox;
    const test::FakeClock clock("2025-07-01T12:00:00");
    std::tm winter = parseDateTime("2025-03-05T07:04:09+01:00");
    // If the parsed time carried July's summer flag, mktime would move 07:04:09 to 06:04:09.
    EXPECT_EQ(dateTimeText(std::mktime(&winter)), " Deň: 5 Mesiac: 3 Rok: 2025 Čas: 07:04:09"_cp1250);
    // What the text doesn't give is filled in: empty text is the clock's moment, and "2024-02-x"
    // takes its 12:00:00.
    EXPECT_EQ(formatTime(parseDateTime(""), kIsoDateTimeFormat), "2025-07-01T12:00:00");
    EXPECT_EQ(formatTime(parseDateTime("2024-02-x"), kIsoDateTimeFormat), "2024-02-01T12:00:00");
}

/// In Bratislava, an hour ahead of UTC in winter and two in summer.
TEST(DateTime, AnotherClocksTimeIsReadAsTheLocalTimeOfThatMoment)
{
    const test::Sandbox sandbox;
    const test::FakeClock clock("2025-07-01T12:00:00");
    // The offset is removed to get UTC, then that date's own local offset is added: 03:56:57-05:30
    // is 09:26:57 UTC and 10:26:57 in Bratislava. A fraction of a second is dropped. An incomplete
    // offset such as "+1", or a zone name, is ignored and the time is taken as local.
    const std::pair<const char*, const char*> cases[] = {
        {"2025-03-14T08:26:57Z", "2025-03-14T09:26:57"},
        {"2025-03-14T09:26:57+01:00", "2025-03-14T09:26:57"},
        {"2025-03-14T03:56:57-05:30", "2025-03-14T10:26:57"},
        {"2025-03-14T13:26:57+0400", "2025-03-14T10:26:57"},
        {"2025-03-14T23:30:00.125Z", "2025-03-15T00:30:00"},
        {"2025-03-30T01:30:00Z", "2025-03-30T03:30:00"},  // Summer time has begun an hour earlier.
        {"2025-07-01T10:00:00+00:00", "2025-07-01T12:00:00"},
        {"2025-03-14T09:26:57", "2025-03-14T09:26:57"},  // Local already.
        {"2025-03-14T09:26:57+1", "2025-03-14T09:26:57"},
        {"2025-03-14T09:26:57 CET", "2025-03-14T09:26:57"},
        {"2024-02-x", "2024-02-01T12:00:00"},
    };
    for (const auto& [written, local] : cases)
        EXPECT_EQ(formatTime(parseDateTimeToLocal(written), kIsoDateTimeFormat), local) << written;
}

}  // namespace
}  // namespace nolta
