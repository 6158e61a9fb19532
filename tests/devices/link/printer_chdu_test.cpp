/*
 * Runs the CHDU commands of a printer object against a simulated printer, once over TCP and once
 * over a serial line. The fixture connects on construction, so a test starts with an open channel
 * and measures what its own calls add. Faults are queued with `inject` and hit the exchanges they
 * name, after which the tests compare the returned status, the simulator's exchange counts and the
 * records it holds. Time-outs on the line are really waited for, while pauses between attempts
 * only move the fake clock.
 */
#include <gmock/gmock.h>

#include "devices/link/link_settings.h"
#include "devices/link/printer.h"
#include "simulators/printer/px2100.h"
#include "simulators/printer/px3100.h"
#include "support/fake_clock.h"
#include "support/sandbox.h"

namespace nolta::qm3100::dal {
namespace {

using namespace std::chrono_literals;
using CHDU::RequestBuilder;
using CHDU::Response;
using sim::PrinterFault;
using sim::PrinterLink;
using testing::ElementsAre;
using testing::IsEmpty;

// A time-out that a test has to sit through. A reply to a header is waited for five times over.
constexpr auto kShortTimeout = 1s;

std::string document(std::size_t size)
{
    std::string text;
    for (int line = 0; text.size() < size; ++line)
        text += "line " + std::to_string(line) + '\n';
    return text.substr(0, size);
}

class ChduExchange : public testing::TestWithParam<PrinterLink> {
protected:
    static std::unique_ptr<IPrinter> connectTo(const sim::Printer& device)
    {
        const auto settings = test::linkSettings(GetParam(), device);
        // These two bytes, ESC and '@', are what a test later finds on the paper after a
        // reconnect.
        settings->sequences.init = "0x1B,0x40";
        return makePrinter(settings.get());
    }

    Response read(std::string_view command, int retries)
    {
        return chdu.request(RequestBuilder().read().command(command).build(), retries);
    }

    /// How many exchanges of that name `action` causes.
    int countDuring(std::string_view name, auto action)
    {
        // Connecting has already caused exchanges, so only the difference belongs to `action`.
        const int before = device.count(name);
        action();
        return device.count(name) - before;
    }

    // The order matters: the clock stands before anything can sleep, the printer connects to a
    // finished device, and `chdu` refers into the printer. Destruction runs backwards, so the
    // printer leaves while the device still answers.
    test::Sandbox sandbox;
    test::FakeClock clock{"2025-03-14T09:26:53"};
    sim::Px2100 device{GetParam()};
    std::unique_ptr<IPrinter> printer = connectTo(device);
    CHDU::IHandler& chdu = printer->chdu();
};

INSTANTIATE_TEST_SUITE_P(Link, ChduExchange, test::kBothLinks, test::linkName);

TEST_P(ChduExchange, ALongDocumentGoesThroughTheVaultAndBack)
{
    // The element has 38 characters, so 60,038 bytes are sent, which takes the three W XN
    // exchanges counted below.
    const std::string stored = R"(<ekasa:ReceiptData ReceiptNumber="7"/>)" + document(60000);
    ASSERT_EQ(chdu.offlineCount(), 0);
    ASSERT_TRUE(chdu.request(RequestBuilder(stored).write().command("XN").argument(7).build(), 0).isAck());

    EXPECT_EQ(chdu.offlineCount(), 1);
    // The name holds the clock's date and time to the minute, 202503140926, and then 000007. The
    // seconds, 53, do not appear.
    EXPECT_THAT(chdu.readXH(), ElementsAre("202503140926000007"));
    EXPECT_TRUE(chdu.readXN("202503140926000007") == stored);
    EXPECT_EQ(device.count("W XN"), 3);
    EXPECT_THAT(device.violations(), IsEmpty());
}

TEST_P(ChduExchange, KeepsRecordsOfEveryLengthAroundAChunk)
{
    // Lengths just under, at and just over 16 and 16384 bring out an error of one byte. Each round
    // overwrites the record of the round before.
    for (const std::size_t size : {1, 15, 16, 16383, 16384, 16385, 28000}) {
        ASSERT_TRUE(chdu.writeUT(document(size)).isAck()) << size;
        EXPECT_TRUE(device.chdu().userRecord("UT") == document(size)) << size;
        EXPECT_TRUE(chdu.readUT() == document(size)) << size;
    }
    EXPECT_THAT(device.violations(), IsEmpty());
}

TEST_P(ChduExchange, OpensAClosedVaultAndInitialisesThePrinter)
{
    printer->disconnect();
    // Connecting has printed as well; without this the paper would hold more than the reconnect's
    // output.
    device.paper().clear();
    const auto sleptBefore = clock.slept();

    EXPECT_TRUE(chdu.writeBT("text"));
    EXPECT_EQ(device.paper().bytes(), "\r\x1B@text");
    // 4330 ms in all, which the fake clock records without the test waiting.
    EXPECT_EQ(clock.slept() - sleptBefore, 250ms + 2 * 2000ms + 4 * 20ms);
    EXPECT_THAT(device.violations(), IsEmpty());
}

TEST_P(ChduExchange, GivesUpOnAVaultThatDoesNotOpen)
{
    printer->disconnect();
    device.inject({.kind = PrinterFault::Refuse, .at = "V open", .times = PrinterFault::kAlways});
    // Each pair is the number of retries and the key exchanges expected. The first retry adds
    // none: 0 and 1 both give one, 2 gives two.
    for (const auto& [retries, keyExchanges] : {std::pair{0, 1}, {1, 1}, {2, 2}}) {
        const auto attempt = [&, n = retries] { EXPECT_TRUE(read("UT", n).isRefusedWith(CHDU::kStatusTimeout)); };
        EXPECT_EQ(countDuring("V open", attempt), keyExchanges);
    }
    EXPECT_EQ(device.count("R UT"), 0);
}

TEST_P(ChduExchange, SignsWithoutDisturbingTheChannel)
{
    EXPECT_TRUE(device.hasSigned("report", chdu.sign("report")));
    EXPECT_TRUE(chdu.writeBT("text"));
    // The one opening is that of the fixture's connect, so signing has left the vault open for the
    // write.
    EXPECT_EQ(device.count("V open"), 1);
}

TEST_P(ChduExchange, RepeatsOnlyWhatTheLineHasSpoilt)
{
    // With two retries a status that is worth repeating gives 1 + 2 = 3 attempts, and a final one
    // gives 1. A failure prints the status in decimal, 0x4552 as 17746.
    for (const auto& [status, attempts] : {std::pair{0x4552, 3}, {0x4543, 3}, {0x4554, 3}, {0x454E, 1}, {0x4565, 1}}) {
        // The fault of the previous round never runs out by itself and would answer with the old
        // status.
        device.clearFaults();
        device.inject({.kind = PrinterFault::Refuse, .times = PrinterFault::kAlways, .status = status});
        const auto attempt = [&, expected = status] { EXPECT_EQ(read("IF", 2).status(), expected); };
        EXPECT_EQ(countDuring("R IF", attempt), attempts) << status;
    }
}

TEST_P(ChduExchange, ALengthThatLooksLikeATimeOutIsNone)
{
    // The answer has 17,746 bytes. With the two more that the length counts, the length field
    // reads 0x4554, the same number as one of the statuses above.
    const std::string answer = document(0x4554 - 2);
    device.inject({.kind = PrinterFault::Replace, .at = "R IR", .reply = answer});
    EXPECT_TRUE(chdu.readIR() == answer);
}

TEST_P(ChduExchange, NeverHandsOutDamagedData)
{
    device.chdu().setUserRecord("UT", document(20000));
    for (const auto moment : {PrinterFault::BeforeActing, PrinterFault::AfterActing}) {
        for (const std::string command : {"IF", "UT"}) {
            // Two faults spoil the first attempt and its only retry, so the caller must get the
            // error with empty data.
            device.inject({.kind = PrinterFault::Corrupt, .moment = moment, .at = "R " + command, .times = 2});
            const Response reply = read(command, 1);
            EXPECT_TRUE(reply.isRefusedWith(CHDU::kStatusBadCrc)) << command;
            EXPECT_EQ(reply.data(), "");
        }
    }

    printer->setReadTimeout(kShortTimeout);
    device.inject({.kind = PrinterFault::Truncate, .at = "R IA"});
    const Response reply = read("IA", 0);
    EXPECT_TRUE(reply.isRefusedWith(CHDU::kStatusTimeout));
    EXPECT_EQ(reply.data(), "");
}

TEST_P(ChduExchange, AnAnswerThatNobodyReadIsNotTakenForTheNextReply)
{
    // Only the first byte of this answer is read. The rest must not be parsed as the header of the
    // IF reply.
    printer->write("\033i");
    ASSERT_EQ(printer->readByte(), 'C');
    EXPECT_TRUE(read("IF", 0).isAck());
}

TEST_P(ChduExchange, ReportsAnUploadWhoseFirstChunkWasRefused)
{
    // Both the first attempt and its repeat are spoilt, so the upload must stop with nothing
    // stored.
    device.inject({.kind = PrinterFault::Corrupt, .at = "W UT", .times = 2});
    EXPECT_FALSE(chdu.writeUT(document(20000)).isAck());
    EXPECT_EQ(device.chdu().userRecord("UT"), "");
}

TEST_P(ChduExchange, OneRetryOvercomesAFaultOfTheLine)
{
    const std::string header = document(20000);
    for (const auto kind : {PrinterFault::Refuse, PrinterFault::Corrupt, PrinterFault::Split, PrinterFault::Delay}) {
        for (const auto moment : {PrinterFault::BeforeActing, PrinterFault::AfterActing}) {
            SCOPED_TRACE(testing::Message() << "fault " << kind << " at " << moment);
            // A different old value shows up a write that was acknowledged but not carried out.
            // With `AfterActing` the device has already stored the data when the fault comes, so
            // the repeat must not store it twice.
            device.chdu().setUserRecord("UT", "old");
            for (const char* exchange : {"W UT", "R UT", "R IA"})
                device.inject({.kind = kind, .moment = moment, .at = exchange});
            EXPECT_TRUE(chdu.writeUT(header).isAck());
            EXPECT_TRUE(chdu.readUT() == header);
            EXPECT_EQ(chdu.readInfo(true).model, "CHDU3100");
        }
    }
}

TEST_P(ChduExchange, OneRetryOvercomesSilence)
{
    printer->setReadTimeout(kShortTimeout);
    device.inject({.kind = PrinterFault::Silence, .at = "W UT"});
    EXPECT_TRUE(chdu.writeUT("header").isAck());
    EXPECT_EQ(device.count("W UT"), 2);
}

TEST_P(ChduExchange, OneRetryOvercomesADroppedLink)
{
    printer->setReadTimeout(kShortTimeout);
    // The device has done its work when the link goes, so the retry must connect again and repeat
    // a command already carried out.
    for (const char* exchange : {"W UT", "R UT", "R IA"})
        device.inject({.kind = PrinterFault::Drop, .moment = PrinterFault::AfterActing, .at = exchange});
    EXPECT_TRUE(chdu.writeUT("header").isAck());
    EXPECT_EQ(chdu.readUT(), "header");
    EXPECT_EQ(chdu.readInfo(true).model, "CHDU3100");
}

TEST_P(ChduExchange, OneRetryOvercomesADeviceThatHasLostItsKey)
{
    device.switchOff();
    device.switchOn();
    EXPECT_TRUE(chdu.writeUT("header").isAck());

    // The write above has agreed on a new key, so the power is cut again to make the read meet the
    // loss too. The record itself survives.
    device.switchOff();
    device.switchOn();
    EXPECT_EQ(chdu.readUT(), "header");
}

TEST_P(ChduExchange, APx3100TakesVaultCommandsInTheClear)
{
    sim::Px3100 px3100(GetParam());
    const auto other = connectTo(px3100);
    // One spoilt write and its repeat make the two exchanges counted below: retries work without a
    // vault as well.
    px3100.inject({.kind = PrinterFault::Corrupt, .at = "W UT"});
    EXPECT_TRUE(other->chdu().writeUT("header").isAck());
    EXPECT_EQ(other->chdu().readUT(), "header");
    EXPECT_EQ(px3100.count("W UT"), 2);
}

}  // namespace
}  // namespace nolta::qm3100::dal
