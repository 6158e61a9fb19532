/*
 * Runs whole jobs through a till that is wired to a simulated printer, eKasa server and CHDU, and
 * checks that paper, server, CHDU, sales database and info files tell the same story. A test hands
 * the text of a job to run(), which gives back the error codes it raised, none for a success, and
 * then looks at each place. Faults, settings and the clock belong to the till and stay as set
 * until they are changed. Calls named take empty what they return, so tests also use them to
 * discard the output of earlier steps.
 */
#include <atomic>
#include <filesystem>
#include <functional>
#include <span>

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "foundation/base64.h"
#include "foundation/text.h"
#include "model/till.h"
#include "support/sealed_marker.h"

namespace nolta::test {
namespace {

using testing::AllOf;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

/// As SQLite's hex() writes it.
std::string hexOf(std::string_view bytes)
{
    // Bytes are read as unsigned, so those from 0x80 up do not turn negative, and each gives two
    // digits: a line feed becomes 0A.
    std::string hex;
    for (const unsigned char byte : bytes)
        hex += fmt::format("{:02X}", byte);
    return hex;
}

// The parameter pairs the printer's link with the way jobs arrive. The fixture holds no till,
// because the test builds its own from the parameter.
class EveryLink : public testing::TestWithParam<std::pair<sim::PrinterLink, sim::JobListener>> {};

TEST_P(EveryLink, AReceiptAgreesOnPaperAtTheServerInTheChduAndInTheBooks)
{
    Till till({.link = GetParam().first, .listener = GetParam().second});
    // 12.30 at 23 % holds 2.30 of VAT, and 2.38 at 19 % holds 0.38. Of 14.68, 4.68 are left for cash: 4.70.
    const std::string items = item("Dáždnik", "1NNN", "12.30") + item("Čaj & med", "2NNN", "2.38");
    // The job names the card's 10.00 as its tender, and the till works out the cash. T-1 comes
    // back as the last column of the sales row.
    EXPECT_THAT(till.run(receipt(items, "14.68", "\033P2 10.00 EUR\r\n^nT-1^k")), IsEmpty());

    ASSERT_EQ(till.server().requests().size(), 1u);
    const sim::EkasaRequest request = till.server().requests().front();
    EXPECT_EQ(request.errorText, "");
    EXPECT_EQ(request.data.at("Amount"), "14.70");
    EXPECT_EQ(request.data.at("ReceiptNumber"), "1");
    ASSERT_EQ(request.items.size(), 2u);
    // The ampersand has to be escaped in the XML and read back as the same name.
    EXPECT_EQ(request.items[1].at("Name"), "Čaj & med");

    EXPECT_THAT(till.printer().paper().qrCodes(), ElementsAre(request.id));
    EXPECT_THAT(till.takePaper(),
                AllOf(HasSubstr("Čaj & med \n    1.000 ks    x      2.38  19%    2.38\n"), HasSubstr("25031400001"),
                      ContainsRegex("Zaokrúhlenie: +0.02 EUR"), ContainsRegex("Suma celkom: +14.70 EUR"),
                      ContainsRegex("Hotovosť: +4.70 EUR"), ContainsRegex("Platobná karta: +10.00 EUR"),
                      HasSubstr("UID: " + request.id + "\nOKP: " + request.okp)));

    EXPECT_THAT(till.journal(), ElementsAre("XO 1"));
    // The CHDU's record starts with the very XML that the server received and also holds the id
    // that is printed as the UID.
    EXPECT_THAT(till.chdu().records("XO").front().data, AllOf(testing::StartsWith(request.xml), HasSubstr(request.id)));
    // The amounts are rounded in the query and come back as numbers, so 14.70 reads 14.7.
    EXPECT_THAT(till.sales("SELECT uniqueNumber, uid, round(amount, 2), bva, rva, transactionId FROM Receipt"),
                ElementsAre(fmt::format("25031400001|{}|14.7|2.3|0.38|T-1", request.id)));
    EXPECT_THAT(till.sales("SELECT tag, value FROM Tender ORDER BY tag"), ElementsAre("1|4.7", "2|10.0"));

    // Other tests read these lines by index: 0 is "1" or the error code, 1 the UID or "NONE", and
    // 3 the unique number.
    const std::vector<std::string> info = till.infoLines();
    ASSERT_EQ(info.size(), 16u);
    EXPECT_THAT(std::span(info).first(7),
                ElementsAre("1", request.id, request.okp, "25031400001", "00001", "12.30", "2.38"));
    EXPECT_THAT(till.sandbox.read("info.json"), HasSubstr(R"("billAmount":"14.70")"));
    // A finished sale leaves neither its job file nor a marker of unfinished work behind.
    EXPECT_FALSE(till.sandbox.exists("blocek.txt") || till.sandbox.exists("pending.ini"));
    EXPECT_THAT(till.printer().violations(), IsEmpty());
}

// Two pairs cover each link and each listener once, not every combination of them.
INSTANTIATE_TEST_SUITE_P(Receipts, EveryLink,
                         testing::Values(std::pair(sim::PrinterLink::Tcp, sim::JobListener::Folder),
                                         std::pair(sim::PrinterLink::Serial, sim::JobListener::Tcp)));

TEST(Receipts, PrinterCommandsBeforeTheKindRecordComeAheadOfThePrintersSetUp)
{
    Till till;
    till.start();
    // Drops what the start printed, so that the bytes checked below begin with the job's own.
    till.takePaper();
    ASSERT_THAT(till.run("\033@" + sale()), IsEmpty()) << till.lastError;
    const std::string setUp = "\r\x1Bt\x12\r";  // The configured "init" sequence, after a CR.
    // The raw bytes are compared because the order of commands matters here: the job's command,
    // the configured set-up, then the heading. The two negations rule out a command that slips in
    // next to the dashed line.
    EXPECT_THAT(till.printer().paper().bytes(),
                AllOf(StartsWith("\x1B@" + setUp + "Potraviny"), Not(HasSubstr("---\x1B@")), Not(HasSubstr("\x1B@-"))));
    EXPECT_THAT(till.takePaper(), HasSubstr("Čas:09:26\n------------------------ 25031400001 ---\n\nDáždnik"));

    // Test mode is switched on in the running till. The order of the commands stays the same, the
    // numbering goes on with 25031400002, and the void notice is added under the number.
    till.model().setTestMode(true);
    ASSERT_THAT(till.run("\033@" + sale()), IsEmpty()) << till.lastError;
    EXPECT_THAT(till.printer().paper().bytes(), StartsWith("\x1B@" + setUp + "Potraviny"));
    EXPECT_THAT(till.takePaper(), HasSubstr("Čas:09:26\n------------------------ 25031400002 ---\n"
                                            "      N E P L A T N Ý   D O K L A D\n\nDáždnik"));
    EXPECT_EQ(till.server().registeredCount(), 2u);
}

TEST(Receipts, NoByteInFrontOfTheKindRecordChangesTheDocument)
{
    Till till;
    till.start();
    // Printer commands, also those whose letters lead jobs elsewhere, go ahead of a receipt that is whole.
    const std::string commands[] = {"\033t\001", "\033p0\024\062", "\033L", "\033{\001", "\033@\033a1"};
    // The lead must come out unchanged ahead of the set-up, and the document behind it must still
    // be registered as a receipt and printed down to its recapitulation.
    for (const std::string& lead : commands) {
        till.takePaper();
        ASSERT_THAT(till.run(lead + sale()), IsEmpty()) << till.lastError;
        EXPECT_EQ(till.server().requests().back().data.at("ReceiptType"), "PD");
        EXPECT_THAT(till.printer().paper().bytes(), StartsWith(lead + "\r\x1Bt\x12\rPotraviny"));
        EXPECT_THAT(till.takePaper(), AllOf(ContainsRegex("-{24} 250314000[0-9]{2} ---"), HasSubstr("Rekapitulácia")))
            << lead;
    }

    // Records of a document are never printer commands, and a document has one kind.
    const std::string records[] = {"\033V\001", "\033B\001", "\033v\001", "\033N\001", "\033P\001",
                                   "\033k\001", "\0332\001", "\0339\001", "\033H\001", "\033e\001"};
    // The same code has to show in the run's result, in the info file and in the log. The log is
    // emptied first, so that exactly one entry can be expected for each lead.
    for (const std::string& lead : records) {
        till.log.entries.take();
        EXPECT_THAT(till.run(lead + sale()), ElementsAre(errc::kForbiddenSequence)) << lead;
        EXPECT_TRUE(till.sandbox.exists("blocek.err")) << lead;
        EXPECT_EQ(till.infoLines().at(0), "-553") << lead;
        EXPECT_THAT(till.log.entries.take(), ElementsAre(testing::Field(&Coded::code, errc::kForbiddenSequence)));
    }
    // Here the second kind record comes from within the receipt instead of from its front.
    EXPECT_THAT(till.run(receipt(item("Tovar", "1NNN", "1.00"), "1.00", "\033V\r\n")), ElementsAre(-553));
    // Only the receipts of the first loop were recorded and registered; the refused jobs reached
    // neither the CHDU nor the server.
    EXPECT_THAT(till.journal(), testing::SizeIs(std::size(commands)));
    EXPECT_EQ(till.server().registeredCount(), std::size(commands));
}

TEST(Receipts, CashIsRoundedToFiveCents)
{
    Till till;
    const auto refund = [](const char* price) { return receipt("^RO-1^k" + item("Vrátené", "4ANN", price), price); };
    // This receipt brings its own rounding item, 1.03 - 0.03 = 1.00, so nothing is left to round.
    const std::string own = item("Tovar", "1NNN", "1.03") + item("Zaokrúhlenie", "6ANC", "-0.03");
    // Cash goes to the nearest 0.05, but a sale of 0.02 is lifted to 0.05 instead of vanishing.
    // 0.125 first becomes 0.13 and then 0.15. Only the cash part is rounded: 0.13 by card stays,
    // and 10.02 with 10.00 by card leaves 0.02 in cash, which drops to nothing. A job may state
    // its total before or after rounding, as 12.47 and 12.45 do. Deposits keep their cents, while
    // invoice payments are rounded.
    const std::pair<std::string, const char*> cases[] = {
        {sale("12.47"), "12.45"},
        {sale("12.48"), "12.50"},
        {sale("0.02"), "0.05"},
        {sale("0.125"), "0.15"},
        {receipt(item("Tovar", "1NNN", "0.125"), "0.13", "\033P2 0.13\r\n"), "0.13"},
        {receipt(item("Tovar", "1NNN", "12.47"), "12.45"), "12.45"},
        {receipt(item("Tovar", "1NNN", "12.47"), "12.47", "\033P2 12.47\r\n"), "12.47"},
        {receipt(item("Tovar", "1NNN", "10.02"), "10.02", "\033P2 10.00\r\n"), "10.00"},
        {receipt(own, "1.00"), "1.00"},
        {refund("-1.03"), "-1.05"},
        {"\033V\r\n\033k 10.02\r\n\033P1 10.02\r\n\033e", "10.02"},
        {"\033B^I7^k\r\n\0330NNN 99.98\r\n\033k 99.98\r\n\033e", "100.00"},
    };
    // Compares server, paper and books, where the tenders must add up to the rounded amount as
    // well. A failed ASSERT leaves only this lambda, so the remaining cases still run.
    const auto expectTotal = [&](const std::string& job, const std::string& total) {
        ASSERT_THAT(till.run(job), IsEmpty()) << till.lastError;
        EXPECT_EQ(till.server().requests().back().data.at("Amount"), total) << job;
        EXPECT_THAT(till.takePaper(), ContainsRegex("Suma celkom: +" + total + " EUR"));
        EXPECT_THAT(till.sales("SELECT printf('%.2f|%.2f', amount, (SELECT sum(value) FROM Tender WHERE receiptId = "
                               "Receipt.id)) FROM Receipt ORDER BY id DESC LIMIT 1"),
                    ElementsAre(total + '|' + total));
    };
    for (const auto& [job, total] : cases)
        expectTotal(job, total);

    // With this setting off, the refund that became -1.05 above keeps its -1.03.
    till.config().roundBoth = false;
    expectTotal(refund("-1.03"), "-1.03");
    // Rounding begins on the configured day, so today's 12.47 is left alone.
    till.config().roundDate = 45731;  // Tomorrow.
    expectTotal(sale("12.47"), "12.47");
}

TEST(Receipts, EveryExampleIsRegisteredAndAllButTheParagonArePrinted)
{
    Till till;
    // The columns are the example job, the type sent to eKasa, the type and amount in the books,
    // and whether a QR code is printed. Deposits and withdrawals carry a UID but no QR code, and
    // the paragon shows neither.
    const std::tuple<const char*, const char*, const char*, bool> cases[] = {
        {"receipt.txt", "PD", "b|11.15", true},     {"refund.txt", "PD", "b|-12.3", true},
        {"deposit.txt", "VK", "V|100.0", false},    {"invoice_payment.txt", "UF", "B|246.0", true},
        {"withdrawal.txt", "VY", "v|-50.0", false}, {"paragon.txt", "PD", "b|12.3", false},
    };
    for (const auto& [name, type, row, hasQrCode] : cases) {
        ASSERT_THAT(till.run(exampleJob(name)), IsEmpty()) << name << till.lastError;
        EXPECT_EQ(till.server().requests().back().data.at("ReceiptType"), type);
        EXPECT_EQ(till.sales("SELECT type, round(amount, 2) FROM Receipt").back(), row);
        const std::string paper = till.takePaper();
        // The name is a char pointer; without the conversion to a string, the comparison would be
        // of addresses.
        EXPECT_EQ(contains(paper, "UID: "), name != std::string("paragon.txt")) << paper;
        EXPECT_EQ(contains(paper, "[QR code]"), hasQrCode) << paper;
    }
    EXPECT_EQ(till.server().registeredCount(), 6u);
}

TEST(Receipts, NumbersComeFromTheChduAndStartAnewEachMonth)
{
    Till till;
    // The CHDU already holds number 41 of the same month, so the first sale gets 42. A unique
    // number is the date as YYMMDD and five digits. April starts again at 1, and the restart shows
    // that the count does not depend on the till's memory.
    till.chdu().preset({.command = "XO", .number = 41, .stamp = "20250313180000", .data = "older"});
    till.run(sale());
    till.clock.set("2025-04-01T08:00:00");
    till.run(sale());
    till.restart();
    till.run(sale());
    EXPECT_THAT(till.sales("SELECT uniqueNumber FROM Receipt"),
                ElementsAre("25031400042", "25040100001", "25040100002"));
}

TEST(Receipts, AFaultyJobChangesNothingAndTheNextOneWorks)
{
    Till till;
    // Leaves a success in the info file, which the failures below have to replace.
    till.run(sale());
    // The first job's item comes to 12.30 while its total says 12.35. Each later job breaks
    // another rule, and none may take a number.
    const std::pair<std::string, short> cases[] = {
        {receipt(item("Tovar", "1NNN", "12.30"), "12.35"), -507},
        {receipt(item("Tovar", "1XYZ", "1.00"), "1.00"), -553},
        {receipt(item("Tovar", "1NNN", "1.00") + "\0331XYZ 1.00\r\n", "1.00"), -114},       // Only printing refuses it.
        {receipt(item("Tovar", "1NNN", "1.00"), "1.00", "\033F\033k 9.00\r\n\x03"), -553},  // A second total.
        {"\033v\0331NNN \033k 1.00\r\n\033F\033k x1.00\r\n\x03\033e", -553},  // A garbled one, printed instead.
        {"no job at all", -1001},
    };
    for (const auto& [job, code] : cases) {
        EXPECT_THAT(till.run(job), ElementsAre(code));
        // The refused job is kept whole in both files, so its text can still be read afterwards.
        EXPECT_EQ(till.sandbox.read("blocek.err"), job);
        EXPECT_THAT(till.sandbox.read("fmerr.bin"), HasSubstr(job));
        till.model().getPrinterInfo(true, true);  // Must not bring the earlier success back.
        EXPECT_EQ(till.infoLines().at(0), std::to_string(code));
        EXPECT_EQ(till.infoLines().at(1), "NONE");
    }
    EXPECT_THAT(till.run(sale()), IsEmpty());
    // The sale after six refusals gets number 2, straight after the first one.
    EXPECT_THAT(till.journal(), ElementsAre("XO 1", "XO 2"));
    EXPECT_EQ(till.server().requests().size(), 2u);
    EXPECT_EQ(till.infoLines().at(0), "1");
}

TEST(Receipts, AJobFileThatCannotBeTakenFailsInItsTurnAndHidesNoEarlierSuccess)
{
    namespace fs = std::filesystem;
    Till till;
    // Debugging adds debug.txt to the files into which the content of a job could be copied.
    till.config().debug = true;
    till.run(sale());
    // The price 1.00 is the mark of the linked file's content; it is searched for below in the
    // copies.
    till.sandbox.write("elsewhere/sale.txt", sale("1.00"));
    const fs::path other = till.sandbox.folder() / "elsewhere/sale.txt";
    const fs::path job = till.sandbox.folder() / "blocek.txt";
    const std::pair<const char*, std::function<void()>> links[] = {
        {"symbolic", [&] { fs::create_symlink(other, job); }},
        {"hard", [&] { fs::create_hard_link(other, job); }},
    };
    for (const auto& [kind, link] : links) {
        till.log.entries.take();
        link();
        const int before = till.screen.billsEnded;
        // The link is put in place by hand, not by run(), so the end of the job is seen from the
        // screen's counter. Running on until idle gives a repeated attempt the time to show up,
        // which Times(1) on the log would then catch.
        till.runUntil([&] { return till.screen.billsEnded > before; });
        till.runUntilIdle();

        EXPECT_THAT(till.takeErrors(), ElementsAre(-999)) << kind;
        EXPECT_THAT(till.lastError, HasSubstr("blocek.txt"));
        EXPECT_EQ(till.infoLines().at(0), "-999");
        EXPECT_EQ(till.infoLines().at(1), "NONE");
        // symlink_status looks at the entry itself and does not follow the link.
        EXPECT_TRUE(fs::exists(fs::symlink_status(till.sandbox.folder() / "blocek.err"))) << kind;
        for (const char* copy : {"fmerr.bin", "debug.txt"})  // Nothing is read through the link.
            EXPECT_THAT(till.sandbox.read(copy), Not(HasSubstr("1.00"))) << kind << copy;
        EXPECT_THAT(till.log.entries.all(),
                    testing::Contains(testing::Field(&Coded::text, HasSubstr("blocek.txt"))).Times(1));
        // Clears the entry, so that the next kind of link has to produce its own.
        fs::remove(till.sandbox.folder() / "blocek.err");
    }
    // The file behind both links must come through unchanged.
    EXPECT_EQ(till.sandbox.read("elsewhere/sale.txt"), sale("1.00"));

    EXPECT_THAT(till.run(sale()), IsEmpty());
    EXPECT_THAT(till.journal(), ElementsAre("XO 1", "XO 2"));
    EXPECT_EQ(till.infoLines().at(0), "1");
}

TEST(Receipts, TheDeviceIsCheckedBeforeAnythingIsSent)
{
    // Each fault is cleared before the next one is set, as far as later steps need it, so that
    // each code has one cause.
    Till till({.identity = {.notAfter = 1'750'000'000}});  // 15 June 2025.
    till.start();

    till.printer().setCondition(sim::PrinterCondition::Busy);
    EXPECT_THAT(till.run(sale()), ElementsAre(-510));
    EXPECT_EQ(till.lastError, "Tlačiareň je zaneprázdnená");
    till.printer().setCondition(sim::PrinterCondition::Ready);

    till.chdu().setFreeCapacityKb(5999);
    EXPECT_THAT(till.run(sale()), ElementsAre(-1126));
    till.chdu().setFreeCapacityKb(11'999'999);

    // The server is now more than a day ahead of the till, which still stands at 14 March 09:26.
    till.server().setTime(moment("2025-03-15T11:00:00"));
    EXPECT_THAT(till.run(sale()), ElementsAre(-1229));

    // Both clocks move past the certificate's end together, so their difference cannot be the
    // cause again.
    till.clock.set("2025-06-20T08:00:00");
    till.server().setTime(moment("2025-06-20T08:00:00"));
    EXPECT_THAT(till.run(sale()), ElementsAre(-1016));
    EXPECT_EQ(till.screen.notices.take().size(), 1u);  // The capacity is low.

    // The CHDU now holds a record two days later than the till's clock. The certificate is still
    // past its end, yet -1229 is reported, so the time is compared before the certificate is
    // judged.
    till.chdu().preset({.command = "XO", .number = 1, .stamp = "20250622080000", .data = "later"});
    EXPECT_THAT(till.run(sale()), ElementsAre(-1229));
    EXPECT_THAT(till.server().requests(), IsEmpty());
}

TEST(Receipts, AnExpiringCertificateIsMentionedOnceADay)
{
    Till till({.identity = {.notAfter = 1'743'000'000}});  // 26 March 2025.
    till.sandbox.write("service.org", "Servis s.r.o.");
    till.start();
    // The notice at the start quotes the text of service.org, so the operator can see whom to
    // call.
    EXPECT_THAT(till.screen.notices.take(), ElementsAre(AllOf(HasSubstr("POZOR"), HasSubstr("Servis s.r.o."))));
    till.run(sale());
    till.run(sale());
    // Two sales on one day add a single notice, and the one shown at the start does not count
    // against it. A day later the next is due.
    EXPECT_EQ(till.screen.notices.take().size(), 1u);
    till.clock.advance(std::chrono::hours(24));
    till.run(sale());
    EXPECT_EQ(till.screen.notices.take().size(), 1u);
}

/// X.509 gives the certificate's end in UTC, and the till keeps local time: in winter and in summer alike, a sale in
/// the certificate's last half hour is registered, the warning names the end as the clock on the wall shows it, and
/// only a sale at the end is refused.
TEST(Receipts, ASaleIsRegisteredUntilTheCertificatesOwnEnd)
{
    using namespace std::chrono;
    // Bratislava is an hour ahead of UTC in winter, and two in summer.
    const std::tuple<const char*, sys_seconds, const char*> moments[] = {
        {"2025-03-14T09:26:53", sys_days{2025y / March / 14} + 8h + 56min + 53s,
         " Deň: 14 Mesiac: 3 Rok: 2025 Čas: 09:56:53"},
        {"2025-06-14T09:26:53", sys_days{2025y / June / 14} + 7h + 56min + 53s,
         " Deň: 14 Mesiac: 6 Rok: 2025 Čas: 09:56:53"},
    };
    // In winter 08:56:53 UTC is 09:56:53 on the wall, and in summer 07:56:53 UTC is. Either way
    // the till starts half an hour before the end.
    for (const auto& [now, end, shown] : moments) {
        Till till({.identity = {.notAfter = system_clock::to_time_t(end)}});
        till.clock.set(now);
        till.server().setTime(moment(now));
        till.start();
        EXPECT_THAT(till.screen.notices.take(), ElementsAre(HasSubstr(utf8ToCp1250(shown)))) << now;
        EXPECT_THAT(till.run(sale()), IsEmpty()) << now;

        // The clock now reaches the end, which itself no longer counts as valid. The server's time
        // moves along, or the difference between the clocks could be refused instead.
        till.clock.advance(30min);
        till.server().setTime(system_clock::to_time_t(end));
        EXPECT_THAT(till.run(sale()), ElementsAre(-1016)) << now;
        EXPECT_EQ(till.server().requests().size(), 1u) << now;
    }
}

TEST(Receipts, InTestModeEveryDocumentIsVoidAndStaysOutOfTheBooks)
{
    Till till({.settings = {{"PRINTER", {{"test", "1"}}}}});
    for (const char* name : {"receipt.txt", "deposit.txt", "invoice_payment.txt"}) {
        ASSERT_THAT(till.run(exampleJob(name)), IsEmpty()) << name << till.lastError;
        // The type is ND for all three, whatever kind of document the job asks for.
        EXPECT_EQ(till.server().requests().back().data.at("ReceiptType"), "ND");
        EXPECT_THAT(till.takePaper(), AllOf(HasSubstr("N E P L A T N Ý"), Not(HasSubstr("[QR code]"))));
    }
    // Void documents are recorded in the CHDU under BP, not XO, and no row of them reaches the
    // sales database.
    EXPECT_EQ(till.chdu().records("BP").size(), 3u);
    EXPECT_THAT(till.sales("SELECT id FROM Receipt"), IsEmpty());
}

TEST(Receipts, ANonPayerWithAConnectionPerJobGetsItsCopyAfterTheReceipt)
{
    // The till belongs to a non-payer and is set to print a copy, use free formatting and release
    // the connection.
    Till till({.identity = {.vatPayer = false},
               .settings = {{"GENERAL", {{"billPrinterCopy", "1"}, {"billCopy", "1"}, {"fixedFormatting", "0"}}},
                            {"PRINTER", {{"releaseSocket", "1"}}}}});
    till.run(sale("1.00"));
    till.takePaper();
    EXPECT_THAT(till.run(sale("2.00")), IsEmpty());
    // The copy follows the UID of the receipt and repeats 2.00, the current sale and not the one
    // before. Free formatting gives "1 ks x 2.00" without the padded columns seen elsewhere.
    EXPECT_THAT(till.takePaper(), AllOf(ContainsRegex("2.00 EUR.*UID: .*KOPIA DOKLADU.*2.00 EUR"),
                                        Not(HasSubstr("1.00 EUR")), Not(HasSubstr("23%")), HasSubstr("1 ks x 2.00")));
    EXPECT_EQ(till.sandbox.read("zurnal.txt"), sale("1.00") + sale("2.00"));
    // A non-payer's price goes in full to tfa, and the VAT column bva stays at zero.
    EXPECT_THAT(till.sales("SELECT bva, tfa FROM Receipt"), ElementsAre("0.0|1.0", "0.0|2.0"));
}

TEST(Receipts, TheInfoFilesOfTheDocumentBeforeAreGoneWhileOneIsUnderWay)
{
    Till till({.settings = {{"GENERAL", {{"deleteInfo", "1"}, {"debug", "1"}}}}});
    // Without a sale before, the files would be missing anyway and the check would prove nothing.
    till.run(sale("1.00"));
    std::atomic<bool> wereGone = false;
    // The observer looks while the server handles the request, after the old files should be gone
    // and before the new ones are written.
    till.server().setObserver([&](const sim::EkasaRequest&) {
        wereGone = !till.sandbox.exists("info.txt") && !till.sandbox.exists("info.json");
    });
    till.run(sale("2.00"));
    EXPECT_TRUE(wereGone);
    EXPECT_EQ(till.infoLines().at(3), "25031400002");
    EXPECT_THAT(till.sandbox.read("debug.txt"), HasSubstr(sale("2.00")));
}

TEST(Receipts, FiveHundredItemsGoThroughInChunks)
{
    Till till;
    std::string items;
    // 500 x 0.10 gives 50.00, which cash rounding leaves as it is.
    for (int i = 1; i <= 500; ++i)
        items += item(fmt::format("Položka číslo {}", i), "1NNN", "0.10");
    EXPECT_THAT(till.run(receipt(items, "50.00")), IsEmpty());
    EXPECT_THAT(till.takePaper(), AllOf(HasSubstr("Položka číslo 500"), ContainsRegex("Suma celkom: +50.00 EUR")));
    // A further sale shows that the long printout left the till ready, with the next number in
    // order.
    till.run(sale());
    EXPECT_THAT(till.journal(), ElementsAre("XO 1", "XO 2"));
}

TEST(Receipts, ASaleThatTheBooksDoNotTakeIsKeptAndBookedOnceWithItsOwnTimeWhenTheyDo)
{
    Till till;
    till.start();
    // A plain file where the database's folder belongs keeps the books from being opened until it
    // is removed.
    till.sandbox.write("Sales", "a file in the folder's place");
    EXPECT_THAT(till.run(sale()), IsEmpty());  // It stands, and the till goes on taking jobs.
    EXPECT_THAT(till.screen.notices.take(),
                ElementsAre(HasSubstr("Doklad 25031400001 platí, ale databáza predaja ho teraz neprijala"_cp1250)));
    EXPECT_THAT(till.takePaper(), HasSubstr("UID: "));
    EXPECT_EQ(till.infoLines().at(0), "1");
    EXPECT_FALSE(till.sandbox.exists("blocek.txt") || till.sandbox.exists("blocek.err"));
    // The sale waits in a section that is named after its unique number.
    EXPECT_THAT(till.sandbox.read("pending.ini"), HasSubstr("[KEPT 25031400001]"));

    // The way to the books is free again, and the next sale brings the kept one in along with its
    // own.
    std::filesystem::remove(till.sandbox.folder() / "Sales");
    till.clock.set("2025-03-15T00:00:10");  // After midnight: the first sale still belongs to the 14th.
    EXPECT_THAT(till.run(sale("1.00")), IsEmpty());
    std::string created = till.server().requests().at(0).data.at("CreateDate");  // 2025-03-14T09:26:57+01:00
    // Takes the date and the time and leaves out the T and the UTC offset: 2025-03-14 09:26:57.
    // Both dates in the books must be this one and not the time of the late booking.
    created = created.substr(0, 10) + " " + created.substr(11, 8);
    EXPECT_THAT(
        till.sales("SELECT uniqueNumber, date, dateReg FROM Receipt ORDER BY uniqueNumber"),
        ElementsAre("25031400001|" + created + "|" + created, "25031500002|2025-03-15 00:00:10|2025-03-15 00:00:10"));
    EXPECT_THAT(till.screen.notices.take(), ElementsAre("Doklad 25031400001 bol doplnený do uzávierok."_cp1250));
    // Once the sale is in the books, its marker must go, or it would be booked again.
    EXPECT_FALSE(till.sandbox.exists("pending.ini"));
    // The CHDU's serial number is binary, a line feed included, and both sales are of that one CHDU.
    EXPECT_THAT(till.sales("SELECT DISTINCT hex(chduId) FROM Receipt"), ElementsAre(hexOf(till.chdu().serialNumber())));
}

/// The books hold what eKasa holds: a kept job that is not the registered sale books nothing, and the operator is told.
TEST(Receipts, AKeptSaleWhoseJobIsNotTheRegisteredOneIsHandedToTheOperatorOnce)
{
    // The three jobs are no job at all, another item with another price, and the same sale with
    // only its amount changed.
    const std::pair<const char*, std::string> jobs[] = {
        {"no job", "no job"},
        {"another sale", receipt(item("PFAKE", "1NNN", "999.00"), "999.00")},
        {"another amount", sale("12.40")},
    };
    for (const auto& [name, job] : jobs) {
        SCOPED_TRACE(name);
        Till till;
        till.start();
        till.sandbox.write("Sales", "a file in the folder's place");
        EXPECT_THAT(till.run(sale()), IsEmpty());
        std::string marker = till.sandbox.read("pending.ini");
        // "\njob=" has five characters, so this is where the value starts. Only that value, up to
        // the end of its line, is replaced; the rest of the section still describes the registered
        // sale.
        const std::size_t at = marker.find("\njob=") + 5;
        marker.replace(at, marker.find('\n', at) - at, base64Encode(job));
        till.sandbox.write("pending.ini", sealedMarker(marker));
        std::filesystem::remove(till.sandbox.folder() / "Sales");
        // The restart makes the till take the altered marker from disk, and the notices of the
        // start are dropped.
        till.restart();
        till.screen.notices.take();

        EXPECT_THAT(till.run(sale("1.00")), IsEmpty());
        EXPECT_THAT(till.screen.notices.take(),
                    ElementsAre("Doklad 25031400001 platí, ale chýba v uzávierkach."_cp1250));
        EXPECT_THAT(till.markerSections(), ElementsAre("BOOKS", "UID 25031400001"));  // For the next daily closure.
        // Only the new sale is booked; neither the altered job nor its amount gets in.
        EXPECT_THAT(till.sales("SELECT uniqueNumber, round(amount, 2) FROM Receipt"), ElementsAre("25031400002|1.0"));
    }
}

TEST(Receipts, AnOfflineSaleThatWaitsForTheBooksIsBookedWithTheUidOfItsLaterRegistration)
{
    Till till;
    till.start();
    // Two faults overlap: the sale can reach neither the server nor the books, so it is kept
    // without a UID.
    till.server().setFault(sim::EkasaFault::unreachable());
    till.sandbox.write("Sales", "a file in the folder's place");
    EXPECT_THAT(till.run(sale()), IsEmpty());
    till.server().setFault(sim::EkasaFault::none());
    // Registers the sale while the books are still closed, so the UID has to be added to the kept
    // entry for the later booking.
    till.model().sendOfflineBatch(0);
    const std::string uid = till.server().requests().at(0).id;
    ASSERT_FALSE(uid.empty());

    std::filesystem::remove(till.sandbox.folder() / "Sales");
    EXPECT_THAT(till.run(sale("1.00")), IsEmpty());
    // The comparison with an empty string yields 1 when a registration time is present.
    EXPECT_THAT(till.sales("SELECT uniqueNumber, uid, dateReg <> '' FROM Receipt ORDER BY uniqueNumber"),
                ElementsAre("25031400001|" + uid + "|1", "25031400002|" + till.server().requests().at(1).id + "|1"));
}

/// In Bratislava, an hour ahead of UTC in March, with a server that writes its times in UTC.
TEST(Receipts, ALateBookedSaleIsRegisteredAtTheLocalTimeOfEKasasAnswer)
{
    Till till;
    till.start();
    till.server().setTimesInUtc(true);
    till.sandbox.write("Sales", "a file in the folder's place");
    // The server writes this moment as 08:30 UTC, and the books must show 09:30.
    till.server().setTime(moment("2025-03-14T09:30:00"));
    EXPECT_THAT(till.run(sale()), IsEmpty());
    till.server().setFault(sim::EkasaFault::unreachable());
    EXPECT_THAT(till.run(sale("1.00")), IsEmpty());
    till.server().setFault(sim::EkasaFault::none());
    // The offline sale counts as registered now, at 10:15, and not when it was made.
    till.server().setTime(moment("2025-03-14T10:15:00"));
    EXPECT_THAT(till.run("\033S\033e"), IsEmpty());  // Registers the offline one, which still waits for the books.

    std::filesystem::remove(till.sandbox.folder() / "Sales");
    EXPECT_THAT(till.run(sale("2.00")), IsEmpty());
    // Unique numbers have equal length, so comparing them as text keeps their order; the third
    // sale is left out.
    EXPECT_THAT(till.sales("SELECT uniqueNumber, dateReg FROM Receipt WHERE uniqueNumber < '25031400003'"),
                ElementsAre("25031400001|2025-03-14 09:30:00", "25031400002|2025-03-14 10:15:00"));
}

TEST(Receipts, ARefusedPrintoutIsRepeatedOnlyWhenTheOperatorSaysSo)
{
    Till till;
    till.start();
    // Skipping one match lets the initialisation through, and the fault hits the command after it,
    // in the document itself.
    const auto refuse = [&] {  // Each attempt begins with the printer's initialisation, which is a "BT" too.
        till.printer().inject({.kind = sim::PrinterFault::Refuse, .at = "W BT", .skip = 1});
        till.takePaper();
    };
    refuse();
    // One yes is enough for one repetition, and that attempt prints the receipt.
    till.screen.yesAnswers = 1;
    EXPECT_THAT(till.run(sale()), IsEmpty());
    EXPECT_THAT(till.takePaper(), HasSubstr("25031400001"));

    refuse();
    // No yes is left, so the refusal is reported. The receipt is valid all the same: the info file
    // says 1 and the books hold both sales.
    EXPECT_THAT(till.run(sale()), ElementsAre(-510));
    EXPECT_THAT(till.lastError, HasSubstr("Doklad 25031400002 platí, ale tlač"));
    EXPECT_THAT(till.takePaper(), Not(HasSubstr("25031400002")));
    EXPECT_EQ(till.infoLines().at(0), "1");
    EXPECT_EQ(till.sales("SELECT id FROM Receipt").size(), 2u);
}

TEST(Receipts, ALocationIsRegisteredWithoutNumberSaleOrPaper)
{
    Till till;
    // A municipality alone is not a complete address.
    EXPECT_THAT(till.run("\033G\r\n^AMObec^k\r\n\033e"), ElementsAre(-507));
    till.takePaper();
    EXPECT_THAT(till.run(exampleJob("location.txt")), IsEmpty());
    EXPECT_EQ(till.server().requests().back().location.at("Municipality"), "Žilina");
    // A location has no UID, so this line reads GPS in its place.
    EXPECT_EQ(till.infoLines().at(1), "GPS");
    EXPECT_EQ(trim(till.takePaper()), "");
    till.run(sale());
    // The location is recorded with number 0, so the sale after it is still the first.
    EXPECT_THAT(till.journal(), ElementsAre("XL 0", "XO 1"));
    EXPECT_EQ(till.sales("SELECT id FROM Receipt").size(), 1u);
}

}  // namespace
}  // namespace nolta::test
