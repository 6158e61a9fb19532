/*
 * Tests how the information record is parsed and shown, using `infoAnswer` whole, cut short or
 * with an error receipt.
 */
#include "devices/chdu/info.h"

#include <gmock/gmock.h>

#include "devices/chdu/info_answer.h"
#include "platform/code_page.h"

namespace nolta::CHDU {
namespace {

using test::infoAnswer;

TEST(ChduInfo, ShowsEveryFieldOfTheLongForm)
{
    const Info info(infoAnswer());
    EXPECT_TRUE(info.isValid());
    EXPECT_FALSE(info.hasErrorReceipt());
    EXPECT_EQ(info.status, '0');
    EXPECT_EQ(toHexText(info), "0102030405060708090a0b0c0d0e0ffa");
    // The numbers are big-endian: the bytes FF 01 give 65281 KB, and 0 0 1 2 give an offline count
    // of 258.
    EXPECT_EQ(info.toText(),
              "Model:\t\tCHDU3100\r\n"
              "Serial number:\t01020304-05060708-090A0B0C-0D0E0FFA\r\n"
              "Verzia CHDU:\t1.0.0\r\n"
              "Verzia uProc:\t2.1\r\n"
              "Kapacita:\t4294967296 KB\r\n"
              "Voľná kapacita:\t65281 KB\r\n\n"
              "Last receipt:\t240305000017\r\n"
              "Last Process Date:\t2024-03-05\r\n"
              "Offline Count:\t258\r\n"
              "Last Error Receipt:\t"_cp1250);
}

TEST(ChduInfo, LengthDecidesWhichFieldsAreRead)
{
    const auto cutTo = [](std::size_t size) { return Info(infoAnswer().substr(0, size)); };
    // The last receipt ends at byte 63, the shortest valid length. The offline count ends at byte
    // 97, yet it and the error receipt are read only when at least one byte of the processor
    // version follows.
    EXPECT_FALSE(cutTo(62).isValid());
    EXPECT_EQ(cutTo(62).status, '\0');
    EXPECT_EQ(cutTo(63).lastReceipt, "240305000017");
    EXPECT_EQ(cutTo(97).offlineCount, 0);
    EXPECT_EQ(cutTo(97).lastErrorReceipt, "");
    EXPECT_EQ(cutTo(98).processorVersion, "2");
}

TEST(ChduInfo, ReportsAnErrorReceipt)
{
    const Info info(infoAnswer("240305000017", "202403051407000017"));
    EXPECT_TRUE(info.hasErrorReceipt());
    EXPECT_THAT(info.toText(), testing::HasSubstr("Last Error Receipt:\t202403051407000017"));
    // A null byte at the front does not make the field empty; the x behind it still counts.
    EXPECT_TRUE(Info(infoAnswer("240305000017", {"\0x", 2})).hasErrorReceipt());
}

}  // namespace
}  // namespace nolta::CHDU
