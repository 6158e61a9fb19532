/*
 * Tests the bytes that go to and come from the CHDU: checksums, packet headers, the splitting of
 * long payloads, the effect of a packet on the offline count, and the reading of responses.
 * Packets are built by `RequestBuilder` and take their stamp from the clock at that moment, so
 * tests that compare stamps set a fake clock first.
 */
#include "devices/chdu/packet.h"

#include <gtest/gtest.h>

#include "devices/chdu/checksum.h"
#include "devices/chdu/response.h"
#include "platform/code_page.h"
#include "support/fake_clock.h"

namespace nolta::CHDU {
namespace {

using namespace std::string_literals;

Packet writing(std::string_view command, std::string_view payload)
{
    return RequestBuilder(payload).write().command(command).argument(0x01020304).build();
}

std::string argumentAndLength(const Packet& packet)
{
    return packet.header().substr(12, 8);
}

TEST(ChduChecksum, GivesTheStandardCheckValues)
{
    EXPECT_EQ(crc16("123456789"), 0x31C3);
    EXPECT_EQ(crc32(0, "123456789"), 0xCBF43926);
    // A checksum can be continued over pieces, with the result so far as the start value.
    EXPECT_EQ(crc32(crc32(0, "1234"), "56789"), 0xCBF43926);
}

TEST(ChduPacket, HeaderCarriesTheLocalTimeAndItsChecksum)
{
    const test::FakeClock clock("2024-03-05T14:07:09");
    // After the stamp, one decimal digit to each half byte, come four bytes of argument, four of
    // length and the CRC-16. The `s` suffix keeps the null bytes in the literal.
    EXPECT_EQ(RequestBuilder().read().command("IA").build().header(),
              "\x1B#RIA\x20\x24\x03\x05\x14\x07\x09\0\0\0\0\0\0\0\0\x4E\x7A"s);
}

TEST(ChduPacket, LengthCountsAChecksumThatOnlyPlainCommandsSend)
{
    EXPECT_EQ(writing("IT", "123456789").payloadWithCrc(), "123456789\x31\xC3");
    // Nine bytes of payload and two of checksum give a length of 11, or 0x0B. The commands in the
    // loop announce the same 11 but send only the nine.
    EXPECT_EQ(argumentAndLength(writing("IT", "123456789")), "\1\2\3\4\0\0\0\x0B"s);
    for (const char* command : {"XN", "BT", "UI"}) {
        EXPECT_EQ(writing(command, "123456789").payloadWithCrc(), "123456789");
        EXPECT_EQ(argumentAndLength(writing(command, "123456789")), "\1\2\3\4\0\0\0\x0B"s);
    }
    EXPECT_EQ(writing("IT", "").payloadWithCrc(), "");
}

TEST(ChduPacket, SplitsOnlyWhatDoesNotFitAndThenDropsTheArgument)
{
    test::FakeClock clock;
    const Packet fitting = writing("XN", "abcd");
    const Packet longer = writing("XN", "abcde");
    // Time moves on between building and splitting, so the comparisons below also prove that
    // chunks keep the stamp of the original packet.
    clock.advance(std::chrono::minutes(1));

    ASSERT_EQ(fitting.split(4).size(), 1);
    EXPECT_EQ(fitting.split(4)[0].header(), fitting.header());
    // A payload that fills its chunks exactly gets no empty chunk at the end.
    EXPECT_EQ(writing("XN", "abcdefgh").split(4).size(), 2);

    const auto chunks = longer.split(4);
    ASSERT_EQ(chunks.size(), 2);
    EXPECT_EQ(chunks[0].payload() + '|' + chunks[1].payload(), "abcd|e");
    // The lengths include the checksum: 4 + 2 = 6 and 1 + 2 = 3. The argument 01020304 has become
    // zero.
    EXPECT_EQ(chunks[0].header().substr(0, 20), longer.header().substr(0, 12) + "\0\0\0\0\0\0\0\6"s);
    EXPECT_EQ(chunks[1].header().substr(0, 20), longer.header().substr(0, 12) + "\0\0\0\0\0\0\0\3"s);
}

TEST(ChduPacket, CountsEachOfflineDocumentOnce)
{
    // Of a split document the first chunk counts and the second does not.
    const auto chunks = writing("XN", "ab").split(1);
    const struct {
        Packet packet;
        int before;
        int after;
    } cases[] = {
        {writing("XN", "x"), -1, 1},
        {writing("XN", "x"), 5, 6},
        {writing("XW", "x"), 4, 3},
        {writing("XW", "x"), 0, 0},
        {writing("XW", "x"), -1, -1},
        {writing("XR", "x"), 4, 4},
        {writing("BN", "x"), 4, 4},
        {RequestBuilder().read().command("XN").build(), 4, 4},
        {chunks[0], 4, 5},
        {chunks[1], 4, 4},
    };
    // The cases are copied because `countDocument` changes the count in place. From an unknown
    // count of -1, a written XN leads to 1, whereas XW leaves -1 and never takes 0 below zero.
    for (auto [packet, count, expected] : cases) {
        packet.countDocument(count);
        EXPECT_EQ(count, expected) << packet.header().substr(2, 3);
    }
}

TEST(ChduResponse, NamesItsStatus)
{
    EXPECT_EQ(kChduErrorET.statusText(), "Timeout pri spracovávaní správy"_cp1250);
    EXPECT_EQ(Response({'\x15', 'E', '\xA1'}).statusText(), "Ine DIC ake uz bolo napalene predtym v CHDU");
    EXPECT_EQ(Response({'\x15', 'E', '5'}).statusText(), "Neznama chyba CHDU");
}

TEST(ChduResponse, TakesTheChecksumOffABlockThatHasRoomForData)
{
    // The two bytes after the acknowledgement hold the block length, here 11: nine of data and two
    // of checksum.
    Response reply({'\x06', 0, 11});
    reply.setData("123456789\x31\xC3", true);
    EXPECT_EQ(reply.data(), "123456789");
    EXPECT_TRUE(reply.crcOk());

    reply.setData("123456780\x31\xC3", true);
    EXPECT_FALSE(reply.crcOk());

    // Two bytes could hold nothing but a checksum, so they stay as data.
    reply.setData("ab", true);
    EXPECT_EQ(reply.data(), "ab");
}

}  // namespace
}  // namespace nolta::CHDU
