/*
 * Runs each test of the Px3100's fiscal device over both kinds of link. Jobs go out through
 * send(), which returns the printer's reply, or an empty string for a job that is only printed.
 * Because such a job is not answered, a test waits for the simulator to see its command before it
 * looks at the received jobs or documents. Faults and answer() change the next matching exchange,
 * and count() proves which queries were made or left out.
 */
#include "devices/fiscal/fiscal_3100.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include <gmock/gmock.h>

#include "devices/fiscal/fiscal_rig.h"
#include "platform/code_page.h"
#include "simulators/printer/px3100.h"
#include "support/recorders.h"

namespace nolta::qm3100::dal {
namespace {

using namespace std::literals;
using enum be::PrinterStatus;
using sim::PrinterFault;
using test::receiptOf;
using testing::ElementsAre;
using testing::EndsWith;

const std::string kSale = "\033b^DChlieb^k^Q1^k\0331NNN 12.30\r\n^DKniha^k^Q1^k\033GNNN 10.50\r\n\033k 22.80\r\n\033e";

class Px3100Device : public test::FiscalRig<sim::Px3100, Fiscal3100>,
                     public testing::WithParamInterface<sim::PrinterLink> {
protected:
    // The simulated printer gets the fake time, so that bill number 25031400001 and the time 09:26
    // are the same in each run.
    Px3100Device() : FiscalRig(GetParam()) { device.setTime(clock.now()); }

    std::string send(const std::string& job) { return fiscal().printReceipt(receiptOf(job)); }
};

INSTANTIATE_TEST_SUITE_P(Link, Px3100Device, test::kBothLinks, test::linkName);

TEST_P(Px3100Device, IsReadyOnlyWhenItSaysSoAndGivesItsName)
{
    EXPECT_EQ(fiscal().state(), Ready);
    EXPECT_EQ(fiscal().version(), "10");

    const int identifications = device.count("ESC i");
    device.inject({.kind = PrinterFault::OutOfPaper});
    EXPECT_EQ(fiscal().checkState(), PrinterError);
    // A printer that reports an error is not asked for its name, so the count has not moved.
    EXPECT_EQ(device.count("ESC i"), identifications);

    // The name must fit as well: "QM310010" is accepted and gives version "10", this one is not.
    answer("ESC i", "QM3200");
    EXPECT_EQ(fiscal().checkState(), InfoReadFailed);
    EXPECT_EQ(fiscal().state(), InfoReadFailed);
}

TEST_P(Px3100Device, ThatWasBusyAtFirstIsAskedForItsVersionLater)
{
    // One busy answer is for the connection and one for the first version(), which therefore has
    // nothing to return. The empty version must not be kept, or the second call could not ask
    // again.
    device.inject({.kind = PrinterFault::Busy, .at = "ESC DC1", .times = 2});
    restart();

    EXPECT_EQ(fiscal().version(), "");
    EXPECT_EQ(fiscal().version(), "10");
}

TEST_P(Px3100Device, StatusFrameIsFoundBehindStrayBytes)
{
    for (const std::string stray : {"", "xy", "1234567"}) {
        answer("ESC DC1", stray + "FS\x90\x20\xAA");
        std::int16_t raw = 0;
        EXPECT_EQ(fiscal().status(&raw), Busy) << stray;
        // The first status byte is the high one. The value 0x9020 is negative as std::int16_t,
        // hence the cast before comparing.
        EXPECT_EQ(static_cast<std::uint16_t>(raw), 0x9020) << stray;
    }
}

TEST_P(Px3100Device, StatusOfALostPrinterIsACodeAndNoException)
{
    // Ten bytes without a frame in them; the next query must not suffer from them.
    answer("ESC DC1", "0123456789");
    EXPECT_EQ(fiscal().status(nullptr), CommunicationError);
    EXPECT_EQ(fiscal().status(nullptr), Ready);

    device.switchOff();
    EXPECT_EQ(fiscal().checkState(), CommunicationError);

    sandbox.config().sendDC1 = false;
    // With sendDC1 off, status() reports Ready even for a printer that is switched off, while
    // state() keeps the result of the last check.
    EXPECT_EQ(fiscal().status(nullptr), Ready);
    EXPECT_EQ(fiscal().state(), CommunicationError);
}

TEST_P(Px3100Device, GetsEveryByteOfAJobAndItsEndOnce)
{
    const std::string withNul = "\033nlogo\0after"s;

    EXPECT_EQ(send(kSale), "");
    EXPECT_EQ(send(withNul), "");
    EXPECT_EQ(send("\033x"), "");
    fiscal().openDrawer(4, "ignored");
    EXPECT_TRUE(fiscal().printLastDocumentCopy());

    // The copy is the last job sent, so once it has arrived the earlier ones have too.
    ASSERT_TRUE(device.waitFor("ESC c"));
    // The sale already ends with ESC e and gets no second one; the other jobs have it added. The
    // NUL inside the second job must not cut it short.
    EXPECT_THAT(device.jobs(), ElementsAre(kSale, withNul + "\033e", "\033x\033e", "\033o\033e", "\033c\033e"));
}

TEST_P(Px3100Device, AnswersAreReadInTheShapeOfTheirCommand)
{
    const std::pair<std::string, std::string> cases[] = {
        {"\033!T", "0"},
        {"\033!?", ""},
        {"\033+T1", "\x06"},
        {"\033C25031400001\r", "\x15"},
        {"\033g", "Documents: 0\r\n\x03"},
        {"\033i", "QM310010"},
        {"\033\x12", "FS\0\0\xAA"s},
    };
    for (const auto& [command, reply] : cases)
        EXPECT_EQ(send(command), reply) << command.substr(1);

    answer("ESC I", "text\0\0\x03"s);
    EXPECT_EQ(send("\033I"), "text");
}

TEST_P(Px3100Device, DocumentThatCannotBeSentFailsWithTheCause)
{
    printer->disconnect();
    device.switchOff();

    // The bare job passes the link's error on unchanged, which gives the cause that the sale must
    // repeat with the same code behind its own message.
    const test::Coded cause = test::failureOf([&] { send("\033d"); });
    const test::Coded failure = test::failureOf([&] { send(kSale); });

    EXPECT_NE(cause.code, 0);
    EXPECT_EQ(failure, (test::Coded{cause.code, "Chyba pri spracovaní dokladu.\r\n Príčina: "_cp1250 + cause.text}));
    EXPECT_FALSE(fiscal().isTestMode());
}

TEST_P(Px3100Device, KeepsVatRatesAndTestMode)
{
    fiscal().writeVatRates({20, 10, 0, 5, 23, 19, 1});
    EXPECT_THAT(fiscal().readVatRates(), ElementsAre(20, 10, 0, 5, 23, 19, 1));

    // Rates are held between 0 and 99, so 120 becomes 99 and -5 becomes 0. A blank line or a word
    // gives 0 but keeps its place; otherwise 7 and 8 would move up to the wrong levels.
    answer("ESC !d", "23%\r\n120\r\n-5\r\n\r\nnone\r\n7\r\n8\r\n");
    EXPECT_THAT(fiscal().readVatRates(), ElementsAre(23, 99, 0, 0, 0, 7, 8));

    for (const bool on : {true, false}) {
        fiscal().setTestMode(on);
        EXPECT_EQ(device.testMode(), on);
        EXPECT_EQ(fiscal().isTestMode(), on);
    }
}

TEST_P(Px3100Device, DescribesItsLastDocument)
{
    send(kSale);

    const auto [record, ok, text] = fiscal().printerInfo(false);

    const sim::Px3100Document document = device.documents().at(0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(text, document.infoLines());
    EXPECT_EQ(record.jsonText, document.json());
    EXPECT_EQ(record.uid, document.uid);
    EXPECT_EQ(record.billNumber, "25031400001");
    // Level 1 fills slot 0 and level G slot 3. The taxes below are the parts contained in the
    // prices: 12.30 * 23 / 123 = 2.30 and 10.50 * 5 / 105 = 0.50.
    EXPECT_THAT(record.amount, ElementsAre(12.3, 0, 0, 10.5, 0, 0, 0));
    EXPECT_THAT(record.tax, ElementsAre(2.3, 0, 0, 0.5, 0, 0, 0));
    EXPECT_THAT(record.vatRate, ElementsAre(23, 19, 0, 5, 20, 10, 0));
    EXPECT_EQ(record.model, 2);
}

TEST_P(Px3100Device, IsAskedOnlyWhatTheSettingsOrTheCallerWant)
{
    sandbox.config().getInfo = sandbox.config().getInfoJson = false;

    const PrinterInfo quiet = fiscal().printerInfo(false);
    EXPECT_TRUE(quiet.ok);
    EXPECT_EQ(quiet.text, "");
    // The VAT rates are filled in even when no document is asked for.
    EXPECT_EQ(quiet.record.vatRate[0], 23);
    EXPECT_EQ(device.count("ESC I"), 0);

    // The argument overrides getInfo but not getInfoJson, so the lines are fetched and the JSON is
    // still left out.
    EXPECT_THAT(fiscal().printerInfo(true).text, EndsWith("09:26\r\n\x03"));
    EXPECT_EQ(device.count("ESC !I"), 0);
}

TEST_P(Px3100Device, LinesSurviveLeftoversBeforeThemAndBrokenJsonAfterThem)
{
    send(kSale);
    ASSERT_TRUE(device.waitFor("ESC b"));
    const std::string lines = device.documents().at(0).infoLines();
    // The leftovers contain the end mark 0x03 twice, so reading cannot simply stop at the first
    // one.
    answer("ESC I", "\x03"s + "the end of an earlier answer\r\n\x03" + lines);
    // The JSON breaks off after its first key. That must cost neither the lines nor the VAT rates
    // already read.
    answer("ESC !I", "\x06\0\x07{\"uid\":"s);

    const PrinterInfo info = fiscal().printerInfo(false);

    EXPECT_TRUE(info.ok);
    EXPECT_EQ(be::lastDocumentText(info.record) + '\x03', lines);
    EXPECT_EQ(info.record.vatRate[0], 23);
    EXPECT_EQ(device.count("ESC I"), 1);
}

TEST_P(Px3100Device, ThatKeepsItsLinesToItselfGivesNoRecord)
{
    const auto timeout = printer->readTimeout();
    printer->config().infoTimeout = 20;
    device.inject({.kind = PrinterFault::Silence, .at = "ESC I"});

    const PrinterInfo info = fiscal().printerInfo(false);

    EXPECT_FALSE(info.ok);
    EXPECT_EQ(info.text, "");
    // The short time-out applies to this query only; if it stayed, slower answers to later
    // commands would be lost.
    EXPECT_EQ(printer->readTimeout(), timeout);
    EXPECT_EQ(fiscal().status(nullptr), Ready);
    EXPECT_EQ(device.count("ESC I"), 1);
    // Without the lines there is no point in asking for the JSON.
    EXPECT_EQ(device.count("ESC !I"), 0);
}

TEST_P(Px3100Device, ThatDiesBetweenTheQueriesGetsItsTimeOutBack)
{
    const auto timeout = printer->readTimeout();
    printer->config().infoTimeout = 20;
    device.inject({.kind = PrinterFault::Silence, .at = "ESC !d"});
    // Must be waiting before the query starts. The silence holds the device in its read until the
    // power goes, and the jthread joins at the end of the test, while the fixture still exists.
    const std::jthread powerCut([this] {
        EXPECT_TRUE(device.waitFor("ESC !d"));
        device.switchOff();
    });

    // Whether the next query still leaves the computer depends on the timing, but it never succeeds.
    bool ok = false;
    test::failureOf([&] { ok = fiscal().printerInfo(false).ok; });

    EXPECT_FALSE(ok);
    EXPECT_EQ(printer->readTimeout(), timeout);
}

}  // namespace
}  // namespace nolta::qm3100::dal
