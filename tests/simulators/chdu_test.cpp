/*
 * Sends two-letter commands to a simulated CHDU and checks what it stores, lists and prints. Each
 * fixture test starts with an empty CHDU and paper, writes records whole or in chunks, and reads
 * them back by command, number and month. State builds up within a test, so the order of its
 * writes matters: a later command can take a document off the offline list or end an error. Two
 * tests stand apart, for the checksums and for how the paper reads printer bytes.
 */
#include "simulators/printer/chdu.h"

#include <gmock/gmock.h>

#include "simulators/printer/wire.h"

namespace sim {
namespace {

using testing::ElementsAre;

const std::string kMarch = "20250305140709";
const std::string kApril = "20250401080000";

class SimulatedChdu : public testing::Test {
protected:
    ChduStatus write(const std::string& command, std::uint32_t number, const std::string& data,
                     const std::string& stamp = kMarch)
    {
        return chdu.write({command, number, stamp, data}, PrinterCondition::Ready);
    }

    // The number 0 leaves the CHDU to find a request's number in its data, as with
    // ReceiptNumber="42" below.
    void writeInChunks(const std::string& command, const std::string& data)
    {
        for (std::size_t offset = 0; offset < data.size(); offset += Chdu::kChunkSize)
            EXPECT_EQ(write(command, 0, data.substr(offset, Chdu::kChunkSize)), ChduStatus::Ok);
    }

    std::string read(const std::string& command, std::uint32_t number = 0, const std::string& stamp = kMarch)
    {
        return chdu.read({command, number, stamp}, PrinterCondition::Ready).value_or("none");
    }

    // Declared before the CHDU that is built on it, as members are constructed in this order.
    Paper paper;
    Chdu chdu{paper};
};

std::string longText(std::string text)
{
    for (int line = 0; text.size() < 60000; ++line)
        text += std::to_string(line) + '\n';
    return text;
}

TEST(SimulatedWire, ChecksumsGiveTheStandardCheckValues)
{
    EXPECT_EQ(wire::crc16("123456789"), 0x31C3);
    EXPECT_EQ(wire::crc32("123456789"), 0xCBF43926);
}

TEST_F(SimulatedChdu, ReportsTheLastReceiptOfTheMonthAskedFor)
{
    write("XO", 7, "registered");
    write("XN", 8, "offline");
    write("XL", 0, "location");
    write("XE", 0, "rejected");
    // The last receipt is 8, written offline; the later XL and XE do not count. April has no
    // receipt and gives number 0 under a default date, while the day after it stays the same.
    EXPECT_EQ(read("IA").substr(51, 20),
              "250305000008"
              "20250305");
    EXPECT_EQ(read("IA", 0, kApril).substr(51, 20),
              "200101000000"
              "20250305");

    // XN has already taken 8 this month, and XO shares its numbers; in April the same number is
    // free.
    EXPECT_EQ(write("XO", 8, "again"), ChduStatus::RecordExists);
    EXPECT_EQ(write("XO", 8, "another month", kApril), ChduStatus::Ok);
}

TEST_F(SimulatedChdu, KeepsTheOfflineListAndTheErrorReceipt)
{
    write("XN", 1, "one");
    write("XN", 2, "two");
    write("XR", 1, "one, tried again");
    EXPECT_EQ(read("XH"), "202503051407000001\n202503051407000002\n");
    EXPECT_EQ(read("XN", 1), "one, tried again");

    // Sent or rejected, a document leaves the offline list. The rejected 2 is still shown in IA
    // after receipt 3 is registered.
    write("XW", 1, "sent");
    write("XE", 2, "rejected");
    EXPECT_EQ(read("XH"), "none");
    write("XO", 3, "three");
    EXPECT_EQ(read("IA").substr(71, 22), "2025.03.05 1407 000002");

    // Two writes join into one record, which ends the error of 2 and can be read as XO. An error
    // without a number, as below, ends with the next XO instead.
    write("Xw", 2, "request ");
    write("Xw", 2, "answer");
    EXPECT_FALSE(chdu.errorReceipt());
    EXPECT_EQ(read("XO", 2), "request answer");

    write("XE", 0, "a new document");
    EXPECT_TRUE(chdu.errorReceipt());
    write("XO", 4, "four");
    EXPECT_FALSE(chdu.errorReceipt());
}

TEST_F(SimulatedChdu, JoinsSplitWritesAndTellsADocumentFromACopy)
{
    const std::string request = longText(R"(<ReceiptData ReceiptNumber="42"/>)");
    const std::string document = longText("PRFX");
    const std::string copy = longText("----");
    chdu.setUserRecord("UT", "Header\n");

    writeInChunks("XO", request);
    writeInChunks("BT", document);
    writeInChunks("BT", copy);
    writeInChunks("XE", longText(R"(<ReceiptData ReceiptNumber="43"/>)"));

    EXPECT_EQ(read("XO", 42), request);
    EXPECT_EQ(read("BO", 42), document);
    // Only the text that begins with PRFX gets the header, and it loses those four characters on
    // paper but not in the record.
    EXPECT_EQ(paper.bytes(), "Header\n" + document.substr(4) + copy);
    EXPECT_EQ(chdu.errorReceipt().value().number, 0U);
}

/// After a write has gone wrong, its first chunk sent again begins the record anew; a later chunk sent again is only
/// more of the record, as the CHDU cannot tell it from the next one.
TEST_F(SimulatedChdu, AWriteBegunAgainStartsAfreshButAChunkSentAgainIsJoinedTwice)
{
    const std::string first = longText(R"(ReceiptNumber="1")");
    const std::string second = longText(R"(ReceiptNumber="2")");
    const auto writeChunk = [&](const std::string& request, std::size_t index) {
        write("XN", 0, request.substr(index * Chdu::kChunkSize, Chdu::kChunkSize));
    };
    writeChunk(first, 0);
    writeChunk(first, 1);
    chdu.expectRetry();
    writeChunk(first, 0);
    // Bytes printed between two chunks do not break up the record being joined.
    write("BT", 0, "\r\x1Bt\x12\r");
    writeChunk(first, 1);
    writeChunk(first, 2);

    writeChunk(second, 0);
    writeChunk(second, 1);
    chdu.expectRetry();
    writeChunk(second, 1);

    EXPECT_THAT(chdu.offlineDocuments(), ElementsAre("202503051407000001", "202503051407000002"));
    EXPECT_EQ(read("XN", 1), first);
    const std::string part = second.substr(Chdu::kChunkSize, Chdu::kChunkSize);
    EXPECT_EQ(read("XN", 2), second.substr(0, Chdu::kChunkSize) + part + part);
}

TEST_F(SimulatedChdu, RefusesTheIdentityOfAnotherTaxpayer)
{
    EXPECT_EQ(write("UI", 0, "<eu:Dic>111</eu:Dic>"), ChduStatus::Ok);
    EXPECT_EQ(write("UI", 0, "<eu:Dic>111</eu:Dic> renamed"), ChduStatus::Ok);
    EXPECT_EQ(write("UI", 0, "<eu:Dic>222</eu:Dic>"), ChduStatus::OtherTaxpayer);
}

TEST(SimulatedPaper, ReadsAsTextHoweverTheBytesArrive)
{
    using namespace std::literals;
    // The literal is split where a hex escape would swallow the next character, as in 9F before
    // "aj". The suffix sv keeps the zero bytes, at which a plain C string would end.
    const std::string_view bytes =
        "\x1Bt\x12\x1B"
        "E0\x9F"
        "aj\r\n"
        "\x1D(k\x06\x00"
        "1P0UID"
        "\x1D(k\x03\x00"
        "1Q0"
        "\x1Dv00\x02\x00\x01\x00"
        "AB"
        "\x1Bp0\x14\x96"
        "\x1DVB\x00"sv;
    Paper paper;
    // Byte by byte, each command arrives in pieces, so the paper has to remember where it stopped.
    for (const char byte : bytes)
        paper.print({&byte, 1});

    EXPECT_EQ(paper.text(), "čaj\n[QR code]\n[image]\n\n");
    EXPECT_THAT(paper.qrCodes(), ElementsAre("UID"));
    EXPECT_EQ(paper.bytes(), bytes);
}

}  // namespace
}  // namespace sim
