/*
 * Drives the fiscal device of the simulated Px2100 through the rig and checks what it prints,
 * reads back and reports. Tests preset documents in the simulator's CHDU with store(), make single
 * exchanges fail with refuse(), and compare the paper through tearOff(). The simulator outlives
 * restart(), so its documents remain while the device object, with whatever it remembers, is new.
 * Connecting already prints a few bytes, which is why tests that compare the paper tear it off
 * first.
 */
#include "devices/fiscal/fiscal_2100.h"

#include <string>
#include <utility>

#include <gmock/gmock.h>

#include "devices/fiscal/ekasa_messages.h"
#include "devices/fiscal/fiscal_rig.h"
#include "foundation/bytes.h"
#include "platform/code_page.h"
#include "simulators/printer/px2100.h"
#include "support/recorders.h"

namespace nolta::qm3100::dal {
namespace {

using namespace std::string_literals;
using enum be::PrinterStatus;
using sim::PrinterFault;

// The ASCII character NAK, which the device returns in place of a document or its description when
// there is none.
const std::string kNak = "\x15";
const std::string kPadding(40, '\0');
const std::string kCopyHeader =
    std::string(40, '-') + "\r\n              KOPIA DOKLADU             \r\n" + std::string(40, '-') + "\r\n";
// Day 250313 and number 00042, matching the time and the default number that store() uses.
const Fiscal2100::Bound kReceipt42 = Fiscal2100::Bound::fromDateNumber("25031300042");

// A stored printout starts with two big-endian 16-bit offsets, counted from the start of the text
// that follows them. The end is exclusive: 4 and 9 in "headBLOCKcut" enclose "BLOCK".
std::string printout(std::uint16_t blockStart, std::uint16_t blockEnd, const std::string& text)
{
    return uint16ToBytesBE(blockStart) + uint16ToBytesBE(blockEnd) + text;
}

class Px2100Device : public test::FiscalRig<sim::Px2100, Fiscal2100> {
protected:
    Px2100Device() { sandbox.config().vatRates = {23, 19, 0, 5, 20, 10, 0}; }

    void store(const std::string& command, const std::string& data, std::uint32_t number = 42)
    {
        device.chdu().preset({command, number, "20250313170500", data});
    }

    void refuse(const std::string& exchange, int status = 0x4550)
    {
        device.inject({.kind = PrinterFault::Refuse, .at = exchange, .status = status});
    }

    /// What was printed since the last call.
    std::string tearOff()
    {
        std::string bytes = device.paper().bytes();
        device.paper().clear();
        return bytes;
    }
};

TEST_F(Px2100Device, IsConnectedWithAnOpenVaultAndInitialised)
{
    EXPECT_EQ(fiscal().state(), Ready);
    EXPECT_TRUE(device.vaultIsOpen());
    EXPECT_EQ(tearOff(), "\r\x1B\x74\x12\r");
    EXPECT_THAT(device.violations(), testing::IsEmpty());
}

TEST_F(Px2100Device, StatusFollowsTheChdu)
{
    std::int16_t raw = 0;
    EXPECT_EQ(fiscal().status(&raw), Ready);
    EXPECT_EQ(raw, 0x0001);

    device.setCondition(sim::PrinterCondition::Busy);
    EXPECT_EQ(fiscal().status(&raw), Busy);
    // Busy adds 0x1000 to the 0x0001 of the ready device.
    EXPECT_EQ(raw, 0x1001);

    refuse("R IA");
    EXPECT_EQ(fiscal().checkState(), CommunicationError);
}

TEST_F(Px2100Device, IsNotReadyWithoutItsVault)
{
    printer->disconnect();
    tearOff();
    // The fault has to last, because checkState() tries to open the vault itself, as the Ready
    // after clearFaults() shows.
    device.inject({.kind = PrinterFault::Refuse, .at = "V open", .times = PrinterFault::kAlways});

    EXPECT_EQ(fiscal().checkState(), VaultNotOpen);
    fiscal().afterConnect();
    EXPECT_EQ(tearOff(), "");

    device.clearFaults();
    EXPECT_EQ(fiscal().checkState(), Ready);
}

TEST_F(Px2100Device, OpensTheDrawerThroughTheChdu)
{
    tearOff();
    fiscal().openDrawer(1, "unused");
    // The sequence contains a NUL, so the s suffix is needed to keep the bytes after it.
    fiscal().openDrawer(4, "\x1Bp\0\x19\xFA"s);

    // The operator reads why, in the language of every other error.
    const std::pair<int, std::string> refused[] = {
        {4, "Zásuvka sa nedá otvoriť: pre zásuvku \"Zadané ručne\" nie je zadaná sekvencia"_cp1250},
        {-1, "Zásuvka sa nedá otvoriť: zásuvku druhu -1 program nepozná"_cp1250}};
    for (const auto& [kind, cause] : refused) {
        const test::Coded failure = test::failureOf([&] { fiscal().openDrawer(kind, ""); });
        EXPECT_EQ(failure.code, errc::kUnexpected) << kind;
        EXPECT_THAT(failure.text, testing::HasSubstr(cause));
    }
    // Drawer 1 has its own sequence and ignores the text; drawer 4 sends the text as given. The
    // two refused calls have added nothing.
    EXPECT_EQ(tearOff(), "\x1B\x70\x31\x14\x96\x1Bp\0\x19\xFA"s);
}

TEST_F(Px2100Device, RemembersTheLastDocumentAcrossCommandsWithoutAskingTheChdu)
{
    // Taken before the receipts, so the final comparison covers the printing as well as the query.
    const int exchanges = device.count();

    fiscal().printReceipt(test::receiptOf("\033b\033e"));
    fiscal().printReceipt(test::receiptOf("\033d\033e"));
    const PrinterInfo info = fiscal().printerInfo(true);

    EXPECT_TRUE(info.ok);
    // The later receipt was never answered by the server, and a receipt without a response has
    // this code.
    EXPECT_EQ(info.record.errCode, -10001);
    EXPECT_EQ(info.record.model, 1);
    EXPECT_EQ(info.text, be::lastDocumentText(info.record));
    EXPECT_EQ(device.count(), exchanges);
}

TEST_F(Px2100Device, WithANewChduHasTheDefaultRecord)
{
    const PrinterInfo info = fiscal().printerInfo(false);

    EXPECT_TRUE(info.ok);
    EXPECT_EQ(info.text, be::lastDocumentText(be::defaultFullInfo()));
}

TEST_F(Px2100Device, LooksForItsLastReceiptAgainAfterAFailedRead)
{
    store("XO", test::receiptRequest() + test::confirmation());
    // Each round breaks a different step of the search, first the CHDU status and then the reading
    // of the document. Neither failure may be remembered as "no last receipt", or the query after
    // the loop would find nothing.
    for (const char* exchange : {"R IA", "R XO"}) {
        refuse(exchange);
        EXPECT_FALSE(fiscal().printerInfo(false).ok) << exchange;
    }

    const PrinterInfo info = fiscal().printerInfo(false);

    EXPECT_TRUE(info.ok);
    EXPECT_EQ(info.record.billNumber, "25031300042");
    EXPECT_EQ(info.record.uid, test::kUid);
}

TEST_F(Px2100Device, FindsAnUnregisteredLastReceiptWhereverItWaits)
{
    store("XN", "another document", 41);
    store("XN", test::receiptRequest());
    EXPECT_EQ(fiscal().printerInfo(false).record.okp, test::kOkp);

    store("XW", "sent", 41);
    store("XE", test::receiptRequest());
    // A new device object has to search again; the old one could answer with the receipt it has
    // already found.
    restart();
    EXPECT_EQ(fiscal().printerInfo(false).record.okp, test::kOkp);
    EXPECT_EQ(device.count("R XE"), 1);
}

TEST_F(Px2100Device, KnowsAtLeastTheNumberOfALastReceiptThatCannotBeRead)
{
    store("XN", test::receiptRequest(), 12345);
    refuse("R XN");

    const PrinterInfo info = fiscal().printerInfo(false);

    EXPECT_TRUE(info.ok);
    // The bill number is put together from the stored date and number, 250313 and 12345, so the
    // text can be given although the document itself was refused.
    EXPECT_THAT(info.text, testing::StartsWith("1\r\nOFFLINE\r\nNONE\r\n25031312345\r\n12345\r\n"));
}

TEST_F(Px2100Device, CopiesLeaveOutTheEkasaBlock)
{
    const struct {
        std::string stored, copy, text;
    } cases[] = {
        {printout(4, 9, "headBLOCKcut" + kPadding), "headcut\0"s, "headcut"},
        {printout(4, 9, "headBLOCKcut"), "head", "headcut"},
        {printout(4, 9, "headBLOCK"), "head", "head"},
        {printout(0, 4, "whole"), "whole", "whole"},
        {printout(4, 0, "whole"), "whole", "whole"},
        {printout(2, 2, "whole"), "whole", "whole"},
        {printout(2, 6, "whole"), "whole", "whole"},
        {printout(6, 2, "whole"), "whole", "whole"},
    };
    // A copy without the block also loses the last 39 bytes of the text: "cut" and 40 NULs leave
    // "cut" and one NUL, while "cut" alone leaves nothing. Reading drops the NULs instead and
    // keeps "cut". Offsets that are zero, equal, reversed or beyond the text mean that there is no
    // block, and then the text stays whole.
    tearOff();
    for (const auto& [stored, copy, text] : cases) {
        store("BT", stored);
        EXPECT_TRUE(fiscal().printDocumentCopy(kReceipt42));
        EXPECT_EQ(tearOff(), kCopyHeader + copy);
        EXPECT_EQ(fiscal().readDocument(kReceipt42), text);
    }
}

TEST_F(Px2100Device, CopiesALastDocumentThatWasOffline)
{
    store("XN", test::receiptRequest());
    // Both offsets are zero, so the text has no block to leave out.
    store("BN", printout(0, 0, "offline"));
    tearOff();

    EXPECT_TRUE(fiscal().printLastDocumentCopy());
    EXPECT_EQ(tearOff(), kCopyHeader + "offline");
}

TEST_F(Px2100Device, ReportsACopyThatWasNotPrinted)
{
    tearOff();
    EXPECT_FALSE(fiscal().printLastDocumentCopy());
    EXPECT_FALSE(fiscal().printDocumentCopy(kReceipt42));
    EXPECT_EQ(fiscal().readDocument(kReceipt42), kNak);

    store("BT", printout(0, 0, ""));
    EXPECT_FALSE(fiscal().printDocumentCopy(kReceipt42));
    // An empty printout reads as empty text, not as NAK, although neither can be copied.
    EXPECT_EQ(fiscal().readDocument(kReceipt42), "");

    store("BT", printout(0, 0, "text"));
    device.setCondition(sim::PrinterCondition::OutOfPaper);
    EXPECT_FALSE(fiscal().printDocumentCopy(kReceipt42));
    // Nothing has reached the paper since the start of the test, not even the header of a copy.
    EXPECT_EQ(tearOff(), "");
}

TEST_F(Px2100Device, RelaysWhatTheChduSaysAboutADocument)
{
    EXPECT_EQ(fiscal().readDocumentInfo(kReceipt42), kNak);

    store("XO", test::receiptRequest());
    // The answer is the stored time 20250313170500, the number as 0042 and the command the
    // document was found under.
    EXPECT_EQ(fiscal().readDocumentInfo(kReceipt42), "202503131705000042 XO");

    // An answer of nothing but NULs counts as no document.
    answer("R IU", kPadding);
    EXPECT_EQ(fiscal().readDocumentInfo(kReceipt42), kNak);
}

}  // namespace
}  // namespace nolta::qm3100::dal
