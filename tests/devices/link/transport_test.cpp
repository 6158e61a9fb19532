/*
 * Tests the byte layer under the printer commands: `TcpPrinter` and `ComPrinter` talk to a bare
 * line whose far end the test plays itself. Shared tests run on both transports; those for one
 * transport pin down where they differ, chiefly in how a line ends and what a failed call reports.
 * Reads that should fail first make the peer fall silent, which leaves a short time-out set, and a
 * test that needs patience afterwards has to set it again.
 */
#include <future>

#include <gmock/gmock.h>

#include "devices/link/com_printer.h"
#include "devices/link/link_settings.h"
#include "devices/link/tcp_printer.h"
#include "devices/link/vat_commands.h"
#include "platform/code_page.h"
#include "simulators/printer/device_line.h"
#include "support/fake_clock.h"
#include "support/recorders.h"

namespace nolta::qm3100::dal {
namespace {

using namespace std::literals;
using sim::PrinterLink;
using test::Coded;
using test::failureOf;
using testing::FieldsAre;

// The same 20 seconds as the link's own time-out, typed for the calls that take a duration.
constexpr std::chrono::milliseconds kPatience{test::kLinkTimeoutMs};

/// An open transport, and the far end of its cable.
class Transport : public testing::Test {
protected:
    // The line is plugged in before its port goes into the settings, and the host is awaited last,
    // so a test begins with both ends connected. `settings` is declared before `printer` and so
    // outlives it.
    explicit Transport(PrinterLink link) : peer(link == PrinterLink::Tcp ? sim::makeTcpLine() : sim::makeSerialLine())
    {
        peer->plugIn();
        settings = test::linkSettings(link, *peer);
        if (link == PrinterLink::Tcp)
            printer = std::make_unique<TcpPrinter>(dynamic_cast<TcpPrinterConfig&>(*settings));
        else
            printer = std::make_unique<ComPrinter>(dynamic_cast<ComPrinterConfig&>(*settings));
        printer->connect();
        peer->awaitHost();
    }

    /// The peer says `bytes` and no more. A marker sent with them shows their arrival, so the time-out can be short.
    void fallSilentAfter(const std::string& bytes)
    {
        peer->write('>' + bytes);
        printer->setReadTimeout(kPatience);
        // Since the marker must be the first byte read, this also proves that an earlier failed
        // read has left nothing behind.
        ASSERT_EQ(printer->readBytesIfAvailable(1, kPatience), ">");
        printer->setReadTimeout(50ms);
    }

    test::FakeClock clock;
    std::unique_ptr<sim::DeviceLine> peer;
    std::unique_ptr<PrinterConfig> settings;
    std::unique_ptr<IPrinter> printer;
};

struct EitherTransport : testing::WithParamInterface<PrinterLink>, Transport {
    // The test parameter is set before the fixture is built, so the constructor may already use
    // it.
    EitherTransport() : Transport(GetParam()) {}
};

struct TcpTransport : Transport {
    TcpTransport() : Transport(PrinterLink::Tcp) {}
};

struct SerialTransport : Transport {
    SerialTransport() : Transport(PrinterLink::Serial) {}
};

INSTANTIATE_TEST_SUITE_P(Link, EitherTransport, test::kBothLinks, test::linkName);

TEST_P(EitherTransport, CarriesEveryByteValueBothWays)
{
    std::string bytes;
    // The cast keeps the low eight bits, so the values 0 to 255 come round about 156 times,
    // control characters and zero included.
    for (int i = 0; i < 40000; ++i)
        bytes += static_cast<char>(i);
    // The answer's length, 0x9C40, would be negative as a signed number.
    const auto echo =
        std::async(std::launch::async, [&] { peer->write("\x06\x9C\x40" + peer->read(40000, kPatience)); });

    // The peer reads on its own thread. With both ends on one thread, a write larger than the
    // line's buffers would wait for ever.
    printer->write(bytes);
    const ReadResult answer = printer->readResponse(false);
    EXPECT_TRUE(answer.ok);
    EXPECT_TRUE(answer.data == bytes);
}

TEST_P(EitherTransport, EachReadTakesOnlyItsShare)
{
    // One burst serves all the reads below, so a read that takes a byte too many spoils the next
    // one. The `s` suffix keeps the zero bytes, which here form the length of an empty answer.
    peer->write("OK\r\na\nb\n12345678xyz\x15\x15\x06\0\0!"s);
    EXPECT_THAT(printer->read(0), FieldsAre("OK", true));
    EXPECT_EQ(printer->readUntil('\n', 2), "a\nb\n");
    EXPECT_THAT(printer->read(8), FieldsAre("12345678", true));
    std::string buffer(3, ' ');
    EXPECT_EQ(printer->read(buffer), 3);
    EXPECT_EQ(buffer, "xyz");
    EXPECT_THAT(printer->readResponse(false), FieldsAre("", false));
    // The argument decides about 0x15: with false it is a refusal, with true it is handed out as
    // data. Either way one byte is consumed.
    EXPECT_THAT(printer->readResponse(true), FieldsAre("\x15", true));
    EXPECT_THAT(printer->readResponse(false), FieldsAre("", true));
    EXPECT_EQ(printer->readBytes(0), "");
    // Only '!' is waiting, so asking for two bytes gives nothing and leaves it for `readByte`.
    EXPECT_EQ(printer->readBytesIfAvailable(2), "");
    EXPECT_EQ(printer->readByte(), '!');
}

TEST_P(EitherTransport, AShortReadIsAFailure)
{
    fallSilentAfter("1234567");
    EXPECT_THAT(printer->read(8), FieldsAre("1234567", false));
    // Announces three bytes and sends two. Unlike `read(8)`, a response gives up its partial data.
    fallSilentAfter("\x06\0\3ab"s);
    EXPECT_THAT(printer->readResponse(false), FieldsAre("", false));
    fallSilentAfter("ab");
    std::string buffer(3, ' ');
    EXPECT_EQ(printer->read(buffer), -1);
    fallSilentAfter("ab");
    // TCP hands out what has come; the serial port gives all or nothing.
    EXPECT_EQ(printer->readBytes(3), GetParam() == PrinterLink::Tcp ? "ab" : "");
    EXPECT_THAT(printer->read(0), FieldsAre("", false));
    EXPECT_THROW(printer->readByte(), platform::StreamError);
}

TEST_P(EitherTransport, AWriteFindsAPrinterThatWasUnplugged)
{
    peer->hangUp();
    EXPECT_THROW(printer->readByte(), std::runtime_error);
    // The failed read has not reconnected. The write does so by itself, and the peer must accept
    // the new connection before it can read.
    printer->write("job");
    peer->awaitHost();
    EXPECT_EQ(peer->read(3, kPatience), "job");
}

TEST_F(TcpTransport, AWriteDropsUnreadInput)
{
    fallSilentAfter("stale");
    // The helper has left 50 ms, which is too little to wait for the peer's reply on a loaded
    // machine.
    printer->setReadTimeout(kPatience);
    printer->write("?");
    peer->write("!");
    EXPECT_EQ(printer->readByte(), '!');
}

TEST_F(TcpTransport, ALineEndsWithCrLfOrWithSilence)
{
    // A CRLF at the very start is kept as content, a lone LF does not end a line, and silence
    // after "rest" still counts as success.
    fallSilentAfter("\r\na\nb\r\nrest");
    for (const char* line : {"\r\n", "a\nb", "rest"})
        EXPECT_THAT(printer->read(0), FieldsAre(line, true));
}

TEST_F(TcpTransport, AnUnreachablePrinterFailsAWrite)
{
    printer->disconnect();
    peer->unplug();
    EXPECT_EQ(failureOf([&] { printer->write("job"); }), (Coded{-1008, "Tlačiareň neodpovedá"_cp1250}));
    EXPECT_EQ(clock.slept(), 10 * 500ms);
    // After the failed write, `readByte` throws, whereas `read` reports the failure in its result.
    EXPECT_EQ(failureOf([&] { printer->readByte(); }).code, -1237);
    EXPECT_FALSE(printer->read(1).ok);
}

TEST_F(TcpTransport, ConnectsHoweverShortItsTimeOut)
{
    auto& hasty = dynamic_cast<TcpPrinterConfig&>(*settings);
    hasty.tcpConTime = 0;
    TcpPrinter second(hasty);
    second.connect();
    EXPECT_TRUE(second.isConnected());
}

TEST_F(SerialTransport, ALineLosesOnlyItsEnd)
{
    // Here LF ends a line, with or without CR, and an empty line is a valid one. Text without an
    // end fails, where TCP would return it.
    fallSilentAfter("23\r\n19\n\nrest");
    for (const char* line : {"23", "19", ""})
        EXPECT_THAT(printer->read(0), FieldsAre(line, true));
    EXPECT_THAT(printer->read(0), FieldsAre("", false));
}

TEST_F(SerialTransport, APortThatIsTakenOrGoneIsAnError)
{
    const auto openAgain = [&] { ComPrinter{dynamic_cast<ComPrinterConfig&>(*settings)}; };
    // The fixture's printer holds the port, and opening it a second time fails in the constructor.
    EXPECT_EQ(failureOf(openAgain), (Coded{-1010, "Nepodarilo sa otvoriť COM port"_cp1250}));

    peer->unplug();
    // Once the port is gone the code depends on the call: -1011 for writing, -1008 for connecting,
    // -1010 for reading or opening.
    EXPECT_EQ(failureOf([&] { printer->write("job"); }).code, -1011);
    EXPECT_EQ(failureOf([&] { printer->connect(); }).code, -1008);
    EXPECT_EQ(failureOf([&] { printer->readByte(); }), (Coded{-1010, "Printer not connected"}));
    EXPECT_EQ(failureOf(openAgain).code, -1010);
}

TEST(VatCommands, GiveEachRateALine)
{
    // All seven rates are sent, zeros too, each closed by a CR between the opening and closing
    // sequences.
    EXPECT_EQ(vatRatesSetCommand({20, 10, 5, 0, 0, 0, 0}), "\033+d20\r10\r5\r0\r0\r0\r0\r\033e");
}

}  // namespace
}  // namespace nolta::qm3100::dal
