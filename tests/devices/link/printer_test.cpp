/*
 * Connects through `makePrinter` to simulated printers and checks what the connection itself does:
 * telling the models apart, preparing the printer, closing the vault and sharing the link through
 * `PrinterGuard`. Each test builds its own device first and the printer after it, so the printer
 * is destroyed while the device still listens. Errors are compared by code, and several codes
 * depend on whether the link is TCP or serial.
 */
#include "devices/link/printer.h"

#include <future>

#include <gmock/gmock.h>

#include "devices/link/link_settings.h"
#include "devices/qr/qr_commands.h"
#include "platform/code_page.h"
#include "simulators/printer/px2100.h"
#include "simulators/printer/px3100.h"
#include "support/fake_clock.h"
#include "support/recorders.h"
#include "support/sandbox.h"

namespace nolta::qm3100::dal {
namespace {

using be::PrinterStatus;
using sim::PrinterFault;
using sim::PrinterLink;
using test::Coded;
using test::failureOf;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;

class PrinterConnection : public testing::TestWithParam<PrinterLink> {
protected:
    // With `releaseSocket` set, the link is closed when the last nested guard goes; otherwise it
    // stays open between guards. The settings die on return, so the printer must not depend on
    // this object.
    static std::unique_ptr<IPrinter> connectTo(const sim::Printer& device, bool releaseSocket = false)
    {
        const auto settings = test::linkSettings(GetParam(), device);
        settings->releaseSocket = releaseSocket;
        return makePrinter(settings.get());
    }

    test::Sandbox sandbox;
    test::FakeClock clock;
    test::RecordingUi ui;
};

INSTANTIATE_TEST_SUITE_P(Link, PrinterConnection, test::kBothLinks, test::linkName);

TEST_P(PrinterConnection, FindsAPx3100)
{
    const sim::Px3100 device(GetParam());
    const auto printer = connectTo(device);
    EXPECT_EQ(printer->getModel(), PrinterModel::Px3100);
    EXPECT_EQ(printer->fiscalState(), PrinterStatus::Ready);
    EXPECT_TRUE(printer->chdu().readInfo(true).isValid());
    // The prefix "V " stands for the vault exchanges, such as "V open" and "V close": this model
    // needs none.
    EXPECT_EQ(device.count("V "), 0);
    EXPECT_THAT(ui.notices.all(), IsEmpty());
}

TEST_P(PrinterConnection, FindsAPx2100AndClosesItsVaultOnLeaving)
{
    const sim::Px2100 device(GetParam());
    auto printer = connectTo(device);
    EXPECT_EQ(printer->getModel(), PrinterModel::Px2100);
    EXPECT_EQ(printer->fiscalState(), PrinterStatus::Ready);
    EXPECT_THAT(ui.notices.all(), ElementsAre("Koncove zariadenia PX3100WIN je nepodporovane."));

    printer.reset();
    // The device receives the closing on its own side of the link, so the test waits for it before
    // it reads the list of exchanges.
    ASSERT_TRUE(device.waitFor("V close"));
    EXPECT_THAT(device.exchangeNames(), testing::IsSupersetOf({"ESC i", "V open", "W BT"}));
    EXPECT_THAT(device.violations(), IsEmpty());
}

TEST_P(PrinterConnection, LeavesABusyPrinterUnprepared)
{
    sim::Px2100 device(GetParam());
    device.setCondition(sim::PrinterCondition::Busy);
    // A busy printer still connects and reports its state, but the W BT that normally follows is
    // held back.
    EXPECT_EQ(connectTo(device)->fiscalState(), PrinterStatus::Busy);
    EXPECT_EQ(device.count("W BT"), 0);
}

TEST_P(PrinterConnection, RefusesAnUnknownOrAbsentPrinter)
{
    sim::Px3100 device(GetParam());
    device.inject({.kind = PrinterFault::Replace, .at = "ESC i", .reply = "QM310011"});
    EXPECT_EQ(failureOf([&] { connectTo(device); }), (Coded{-1009, "Nepodarilo sa načítať verziu tlačiarne"_cp1250}));

    device.switchOff();
    // TCP notices the absence only when the version cannot be read, -1009. A serial port already
    // fails to open, -1010.
    EXPECT_EQ(failureOf([&] { connectTo(device); }).code, GetParam() == PrinterLink::Tcp ? -1009 : -1010);

    // A configuration that is neither TCP nor serial gives null and no exception, so callers have
    // to check for it.
    const PrinterConfig neitherKind;
    EXPECT_EQ(makePrinter(&neitherKind), nullptr);
}

TEST_P(PrinterConnection, CentresInItsOwnDialectButAlwaysGetsEpsonQrCodes)
{
    const sim::Px3100 device(GetParam());
    const auto printer = connectTo(device);
    EXPECT_THAT(printer->centringSequences(), FieldsAre("\033a1", "\033a0"));

    // The change takes effect on the next call, without a new connection. Centring then uses ESC
    // GS where it used ESC alone.
    printer->config().epson = false;
    EXPECT_THAT(printer->centringSequences(), FieldsAre("\033\035a1", "\033\035a0"));
    EXPECT_EQ(printer->qrCode("O-7DBC"), epsonQrCommands("O-7DBC"));
    printer->config().qrGraphic = true;
    EXPECT_EQ(printer->qrCode("O-7DBC"), qrRasterImage("O-7DBC"));
}

TEST_P(PrinterConnection, OnlyTheOutermostGuardReleasesTheLink)
{
    const sim::Px2100 device(GetParam());
    const auto printer = connectTo(device, true);
    {
        const PrinterGuard outer(printer.get());
        // This temporary guard ends at the semicolon. It takes the lock again on the same thread,
        // and its end must leave the link and the vault open.
        PrinterGuard{printer.get()};
        EXPECT_TRUE(printer->chdu().vault().isReady());
    }
    EXPECT_THROW(printer->readByte(), FmException);
    ASSERT_TRUE(device.waitFor("V close"));

    const PrinterGuard next(printer.get());
    EXPECT_TRUE(printer->chdu().writeBT("again"));
    // One opening came from connecting, the second from the guard that found the link released.
    EXPECT_EQ(device.count("V open"), 2);
}

TEST_P(PrinterConnection, GuardsKeepThreadsApart)
{
    const sim::Px2100 device(GetParam());
    const auto printer = connectTo(device);
    const auto work = [&] {
        for (int i = 0; i < 20; ++i) {
            const PrinterGuard guard(printer.get());
            // Each thread writes 20 lines under a guard of its own. Exchanges of the two that
            // mixed on the line would appear as violations.
            EXPECT_TRUE(printer->chdu().writeBT("line\r\n"));
        }
    };
    auto other = std::async(std::launch::async, work);
    work();
    // Waits for the other thread and passes on its exception before the counts are read.
    other.get();
    EXPECT_THAT(device.violations(), IsEmpty());
    EXPECT_EQ(device.count("V open"), 1);
}

TEST_P(PrinterConnection, WorksAgainAfterThePrinterDiedUnderAGuard)
{
    sim::Px2100 device(GetParam());
    const auto printer = connectTo(device, true);
    {
        const PrinterGuard guard(printer.get());
        // The guard now ends on a dead link. Its destructor has to cope with that, as an exception
        // leaving it would end the program.
        device.switchOff();
    }
    const auto useIt = [&] {
        const PrinterGuard guard(printer.get());
        // No retries are allowed, so the first failure reaches the caller, and unwinding must
        // still release the guard's lock.
        EXPECT_TRUE(printer->chdu().request(CHDU::RequestBuilder("text").write().command("BT").build(), 0).isAck());
    };
    // A TCP link reports no failure to connect, so there it is the first write that fails.
    EXPECT_EQ(failureOf(useIt).code, GetParam() == PrinterLink::Tcp ? -1008 : -1235);

    device.switchOn();
    std::async(std::launch::async, useIt).get();  // On another thread, which a lock left behind would stop.
}

}  // namespace
}  // namespace nolta::qm3100::dal
