#include <filesystem>
#include <fstream>
#include <optional>

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "foundation/bytes.h"
#include "foundation/ini_file.h"
#include "foundation/text.h"
#include "intake/job_language.h"
#include "model/till.h"
#include "storage/schema/receipt_database.h"
#include "storage/sqlite/database.h"

namespace nolta::test {
namespace {

using namespace std::string_literals;
using sim::PrinterFamily;
using testing::AllOf;
using testing::Contains;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::EndsWith;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

/// The data of a framed answer, or what is wrong with it.
std::string unframed(const std::string& answer)
{
    const bool isWhole = answer.starts_with(kAck) && answer.size() == 3u + bytesToUInt16BE(answer.substr(1));
    return isWhole ? answer.substr(3) : "not framed: " + answer;
}

class BothFamilies : public testing::TestWithParam<PrinterFamily>, protected Till {
protected:
    BothFamilies() : Till({.printer = GetParam(), .listener = sim::JobListener::Tcp}) {}
};

TEST_P(BothFamilies, QueriesAreAnsweredInTheSameShapes)
{
    ASSERT_THAT(run(sale()), IsEmpty());
    EXPECT_THAT(ask("\033I\033e"),
                AllOf(StartsWith("1\r\n"), HasSubstr("\r\n25031400001\r\n00001\r\n12.30\r\n"), EndsWith("\r\n\x03")));
    EXPECT_EQ(ask("\033i\033e"), GetParam() == PrinterFamily::Px3100 ? "QM310010" : "PX210030");
    EXPECT_EQ(ask("\033\x11\033e"), "FS\0\0\xAA"s);
    EXPECT_EQ(sandbox.read("Fm_sts.bin"), "FS\0\0\xAA"s);
    EXPECT_THAT(ask("\033g\033e"), EndsWith("\x03"));

    const std::pair<const char*, const char*> framed[] = {{"!s", R"("type":"CHDU3100")"},
                                                          {"!p", "realTimeStatus"},
                                                          {"!I", R"("amount":"12.30")"},
                                                          {"!d", "23\r\n19\r\n0\r\n5\r\n20\r\n10\r\n0\r\n"},
                                                          {"!T", "0"},
                                                          {"q", "12.30"},
                                                          {"Q25031400001\r", "12.30"},
                                                          {"U25031400001\r", ""}};
    for (const auto& [command, part] : framed)
        EXPECT_THAT(unframed(ask(kEsc + (command + kEsce))), AllOf(HasSubstr(part), Not(HasSubstr("not framed"))))
            << command;
    EXPECT_THAT(sandbox.read("chduInfo.json"), StartsWith("{"));
    EXPECT_EQ(ask("\033Q25031400002\r\033e"), "\x15");

    takePaper();
    EXPECT_EQ(ask("\033C25031400001\r\033e"), "\x06");
    EXPECT_THAT(takePaper(), HasSubstr("12.30"));
    EXPECT_EQ(ask("\033C25031400002\r\033e"), "\x15");

    printer().setCondition(sim::PrinterCondition::Busy);
    EXPECT_EQ(ask("\033\x12\033e"), "FS\x10\0\xAA"s);
}

TEST_P(BothFamilies, SettingsTakeEffectAndAreSaved)
{
    EXPECT_EQ(ask("\033+d21\r99\r0\r5\r20\r10\r0\r\033e"), "\x06");
    EXPECT_EQ(ask("\033+d21\rmany\r\033e"), "\x15");
    EXPECT_THAT(model().getVatRates(), ElementsAre(21, 80, 0, 5, 20, 10, 0));
    EXPECT_EQ(ask("\033+T1\033e"), "\x06");
    EXPECT_EQ(unframed(ask("\033!T\033e")), "1");
    EXPECT_THAT(sandbox.read("config.ini"), AllOf(HasSubstr("DPH1=21\nDPH2=80\n"), HasSubstr("\ntest=1\ntype=1")));
    EXPECT_EQ(ask("\033+T0\033e"), "\x06");
    EXPECT_FALSE(model().isTestMode());
    EXPECT_EQ(ask("\033+T1\r\033e"), "\x06");  // Arguments end with CR.
    EXPECT_TRUE(model().isTestMode());
    EXPECT_EQ(ask("\033+T0\r\033e"), "\x06");
    EXPECT_FALSE(model().isTestMode());
}

/// The POS hears what is in force, also after the next start, and the till goes on taking jobs either way.
TEST_P(BothFamilies, ASettingThatCannotBeSavedIsRefusedAndChangesNothing)
{
    const std::vector<std::uint16_t> rates(std::begin(config().vatRates), std::end(config().vatRates));
    sandbox.write("config.ini", sandbox.read("config.ini") + "tcpHo");  // Cut off: the start names it.
    restart();
    log.entries.take();
    EXPECT_EQ(ask("\033+d21\r99\r0\r5\r20\r10\r0\r\033e"), "\x15");
    EXPECT_EQ(ask("\033+T1\r\033e"), "\x15");
    EXPECT_THAT(model().getVatRates(), testing::ElementsAreArray(rates));
    EXPECT_FALSE(model().isTestMode());
    EXPECT_THAT(log.entries.take(),
                Contains(FieldsAre(errc::kUnexpected, AllOf(StartsWith("Nastavenie sa nezmenilo"_cp1250),
                                                            HasSubstr("config.ini je neúplný"_cp1250)))));
    EXPECT_TRUE(model().isAccepting());
    EXPECT_THAT(run(sale()), IsEmpty());

    // A save that fails all the same, as on a full disk or where another account made each temporary name.
    struct FullDisk : IConfigStorage {
        bool load(Configuration&) override { return true; }
        bool save(const Configuration&) override { return false; }
        std::string saveFailure() override { return "Disk je plný."_cp1250; }
    };
    config().storage = std::make_shared<FullDisk>();
    EXPECT_EQ(ask("\033+T1\r\033e"), "\x15");
    EXPECT_EQ(ask("\033+d21\r99\r0\r5\r20\r10\r0\r\033e"), "\x15");
    EXPECT_FALSE(model().isTestMode());
    EXPECT_THAT(model().getVatRates(), testing::ElementsAreArray(rates));
    EXPECT_THAT(
        log.entries.take(),
        Contains(FieldsAre(errc::kUnexpected, "Nastavenie sa nezmenilo, lebo sa nedalo uložiť. Disk je plný."_cp1250)));
    EXPECT_TRUE(model().isAccepting());
    EXPECT_THAT(run(sale()), IsEmpty());
}

TEST_P(BothFamilies, AfterAFailedDocumentThePosNeverHearsOfTheOneBefore)
{
    run(sale());
    printer().setCondition(sim::PrinterCondition::Busy);
    EXPECT_THAT(run(sale()), ElementsAre(-510));
    printer().setCondition(sim::PrinterCondition::Ready);
    EXPECT_THAT(ask("\033I\033e"), StartsWith("-510\r\nNONE\r\n"));
    EXPECT_THAT(ask("\033!I\033e"), HasSubstr(R"("errCode":-510)"));
}

TEST_P(BothFamilies, AJobThatDoesNotArriveWholeFailsInItsTurn)
{
    const std::string large = receipt(std::string(kMaxJobSize, ' '), "12.30");
    const std::string unclosed = receipt(item("Dáždnik", "1NNN", "12.30"), "12.30", "\033Fno end");
    const auto failsAfterASale = [&](std::string_view job) {
        ASSERT_THAT(run(sale()), IsEmpty());
        log.entries.take();
        send(job);
        runUntil([&] {
            clock.advance(std::chrono::milliseconds(100));  // For a job that stalls.
            return !log.entries.all().empty();
        });
        runUntilIdle();
        EXPECT_THAT(takeErrors(), ElementsAre(-1240));
        EXPECT_THAT(ask("\033I\033e"), StartsWith("-1240\r\nNONE\r\n"));
        EXPECT_EQ(infoLines().at(0), "-1240");
    };
    failsAfterASale(large);
    failsAfterASale(unclosed);
    failsAfterASale(large.substr(0, large.size() - 2) + sale());  // The sale ends the large job.

    ASSERT_THAT(run(sale()), IsEmpty());
    EXPECT_THAT(ask("\033I\033e"), StartsWith("1\r\n"));
    if (GetParam() != PrinterFamily::Px3100) {
        EXPECT_THAT(journal(), ElementsAre("XO 1", "XO 2", "XO 3", "XO 4"));
    }
}

TEST_P(BothFamilies, WhatAFileWouldHoldAsTwoJobsAreTwoJobsOnTheWire)
{
    start();
    takePaper();
    const int before = screen.billsEnded;
    send("\033nHello\r\n\033e" + sale("1.00"));
    runUntil([&] { return screen.billsEnded == before + 2; });
    runUntilIdle();
    EXPECT_THAT(takeErrors(), IsEmpty());
    EXPECT_THAT(ask("\033I\033e"), AllOf(StartsWith("1\r\n"), HasSubstr("\r\n25031400001\r\n")));
    EXPECT_THAT(takePaper(), AllOf(HasSubstr("Hello"), HasSubstr("1.00")));
}

/// A POS may end a job with one more ESC e, which a job file may hold as well. Taken for a job, it would fail and take
/// the place of the sale in the record, so that the POS would send the sale again.
TEST_P(BothFamilies, AnEscEBehindAJobsEndIsNoJobAndLeavesTheRecordTrue)
{
    const std::string tails[] = {"\033e", "\r\n\033e", std::string("\r\n\033e\0\x1A\r\n\033e", 10)};
    int sold = 0;
    for (const std::string& tail : tails) {
        const int before = screen.billsEnded;
        ASSERT_THAT(run(sale() + tail), IsEmpty()) << lastError;
        send(tail);  // On its own, after the job has ended.
        EXPECT_THAT(ask("\033I\033e"),
                    AllOf(StartsWith("1\r\n"), HasSubstr(fmt::format("\r\n250314{:05}\r\n", ++sold))));
        EXPECT_EQ(infoLines().at(0), "1");
        EXPECT_EQ(screen.billsEnded, before + 2);  // The sale and the question.
        EXPECT_THAT(takeErrors(), IsEmpty());
    }
    const std::size_t issued =
        GetParam() == PrinterFamily::Px3100 ? shop.px3100().documents().size() : server().registeredCount();
    EXPECT_EQ(issued, 3u);
}

/// Fill, however long, and a stray ESC behind a sale begin no job: taken for one, they would fail, or time out, or
/// join the POS's question, and the sale's record would read as a failure, so that the POS would send the sale again.
/// Neither their pace nor another client changes that.
TEST_P(BothFamilies, WhatBeginsNoJobBehindASaleLeavesItsRecordTrue)
{
    std::string lineEnds;
    while (lineEnds.size() <= kMaxJobSize)
        lineEnds += "\r\n";
    // Fill, stray ESCs and text: none begins a job.
    const std::string tails[] = {std::string(kMaxJobSize + 1, '\0'), lineEnds, "\033\r\n", "\033\0"s, "\033",
                                 std::string(kMaxJobSize + 1, 'a')};
    int sold = 0;
    const auto expectTheSale = [&](const std::string& tail) {
        EXPECT_THAT(ask("\033I\033e"), AllOf(StartsWith("1\r\n"), HasSubstr(fmt::format("\r\n250314{:05}\r\n", sold))))
            << testing::PrintToString(tail.substr(0, 4));
        EXPECT_EQ(infoLines().at(0), "1");
        EXPECT_THAT(takeErrors(), IsEmpty());
    };
    for (const std::string& tail : tails) {
        ASSERT_THAT(run(sale() + tail), IsEmpty()) << lastError;
        ++sold;
        clock.advance(std::chrono::seconds(1));  // Longer than a job may pause.
        send(tail);
        clock.advance(std::chrono::seconds(1));
        expectTheSale(tail);
    }
    hangUp();
    send(lineEnds + "\033");
    hangUp();
    expectTheSale(lineEnds);
    const std::size_t issued =
        GetParam() == PrinterFamily::Px3100 ? shop.px3100().documents().size() : server().registeredCount();
    EXPECT_EQ(issued, std::size(tails));
}

/// Records that a PX2100 refuses in front of a question, or a forbidden ESC #, make the question fail, but hold no
/// document: the POS gets the failed question's answer at once, and its record still names the sale before, which it
/// would otherwise send again.
TEST_P(BothFamilies, AQuestionRefusedForWhatStandsInFrontOfItLeavesTheRecordOfTheSale)
{
    std::vector<std::string> fronts = {"\033#"};
    if (GetParam() == PrinterFamily::Px2100)
        fronts.insert(fronts.end(), {"\0335", "\033H", "\033k", "\033N", "\033P", "\033k1\r\n\033P1 1\r\n"});
    ASSERT_THAT(run(sale()), IsEmpty()) << lastError;
    for (const std::string& front : fronts) {
        EXPECT_EQ(ask(front + "\033I\033e"), std::string{kEtx}) << front;
        EXPECT_EQ(ask(front + "\033!I\033e"), "\x15") << front;
        model().setListening(true);  // As the operator does after reading of the refusal.
        EXPECT_THAT(ask("\033I\033e"), AllOf(StartsWith("1\r\n"), HasSubstr("\r\n25031400001\r\n"))) << front;
        EXPECT_EQ(infoLines().at(0), "1") << front;
    }
}

TEST_P(BothFamilies, AQueryThatFailsEndsTheWaitAndLeavesNoEarlierAnswer)
{
    ask("\033\x11\033e");
    ask("\033!s\033e");
    printer().switchOff();
    EXPECT_EQ(ask("\033\x11\033e"), "FS\x08\0\xAA"s);
    EXPECT_EQ(sandbox.read("Fm_sts.bin"), "FS\x08\0\xAA"s);

    model().setListening(true);
    EXPECT_EQ(ask("\033!s\033e"), "\x15");
    EXPECT_EQ(sandbox.read("chduInfo.json"), "");
}

INSTANTIATE_TEST_SUITE_P(Commands, BothFamilies, testing::Values(PrinterFamily::Px2100, PrinterFamily::Px3100));

class LeadingCommands : public testing::TestWithParam<PrinterFamily>, protected Till {
protected:
    LeadingCommands() : Till({.printer = GetParam()}) {}

    std::size_t documentsIssued()
    {
        return GetParam() == PrinterFamily::Px3100 ? shop.px3100().documents().size() : server().registeredCount();
    }
};

/// The program carries out a PX2100's commands and refuses what follows one. A PX3100 is given the job, and its last
/// document tells whether it took the receipt.
TEST_P(LeadingCommands, AReceiptBehindACommandIsIssuedOrRefusedAloudAndNeverHidesItsFate)
{
    ASSERT_THAT(run(sale("1.00")), IsEmpty());
    const char* commands[] = {"\033i\001", "\033I\001", "\033q\001", "\033Q\001",    "\033U\001",    "\033g\001",
                              "\033C\001", "\033S\001", "\033+\001", "\033\021\001", "\033\022\001", "\033!\010",
                              "\033d\003", "\033c\001", "\033o\001", "\033n\001",    "\033>\001",    "\033Fraw\003"};
    std::size_t issued = 1;
    for (const std::string lead : commands) {
        log.entries.take();
        takePaper();
        const std::vector<short> errors = run(lead + sale());
        const std::vector<std::string> info = infoLines();
        if (documentsIssued() > issued) {
            ++issued;
            EXPECT_THAT(errors, IsEmpty()) << lead;
            EXPECT_EQ(info.at(0), "1") << lead;
            EXPECT_EQ(info.at(3), fmt::format("250314{:05}", issued)) << lead;
            EXPECT_FALSE(sandbox.exists("blocek.err")) << lead;
        } else {
            EXPECT_THAT(errors, ElementsAre(errc::kForbiddenSequence)) << lead;
            EXPECT_EQ(info.at(0), "-553") << lead;
            EXPECT_TRUE(sandbox.exists("blocek.err")) << lead;
            EXPECT_THAT(log.entries.take(), ElementsAre(testing::Field(&Coded::code, errc::kForbiddenSequence)));
            if (GetParam() == PrinterFamily::Px2100) {
                EXPECT_EQ(takePaper(), "") << lead;  // Refused before anything is done.
            }
        }
        std::filesystem::remove(sandbox.path("blocek.err"));
    }
    if (GetParam() == PrinterFamily::Px2100) {
        EXPECT_EQ(issued, 1u);
    }
    ASSERT_THAT(run(sale()), IsEmpty());
    EXPECT_EQ(infoLines().at(3), fmt::format("250314{:05}", issued + 1));
}

INSTANTIATE_TEST_SUITE_P(Commands, LeadingCommands, testing::Values(PrinterFamily::Px2100, PrinterFamily::Px3100));

class OneJobAFile : public testing::TestWithParam<PrinterFamily>, protected Till {
protected:
    OneJobAFile() : Till({.printer = GetParam()}) {}

    std::size_t jobsSent() { return GetParam() == PrinterFamily::Px3100 ? shop.px3100().jobs().size() : 0; }
};

/// Nothing that a file holds is dropped in silence, nor does a printer wait for ever for the end of a block.
TEST_P(OneJobAFile, AFileThatWouldLoseAPartOfItsJobIsRefusedBeforeAnythingIsSent)
{
    ASSERT_THAT(run(sale()), IsEmpty());
    const std::string faulty[] = {
        sale() + "\r\n" + sale("1.00"),     "\033nHello\r\n\033e" + sale("1.00"), "\033x\033e" + sale("1.00"),
        "\033Fraw\003\033e" + sale("1.00"), "\033Fraw, and no end\033e",          "\033G\r\n^OTrh^k\r\n" + sale("1.00"),
        "\xEF\xBB\xBF" + sale("1.00"),  // Saved in UTF-8, whose letters would reach eKasa garbled.
    };
    for (const std::string& job : faulty) {
        log.entries.take();
        takePaper();
        const std::size_t sent = jobsSent();
        EXPECT_THAT(run(job), ElementsAre(errc::kForbiddenSequence)) << job;
        EXPECT_EQ(sandbox.read("blocek.err"), job);
        EXPECT_EQ(infoLines().at(0), "-553") << job;
        EXPECT_THAT(log.entries.take(), ElementsAre(testing::Field(&Coded::code, errc::kForbiddenSequence)));
        EXPECT_EQ(jobsSent(), sent) << job;
        EXPECT_EQ(takePaper(), "") << job;
        std::filesystem::remove(sandbox.path("blocek.err"));
    }
    EXPECT_EQ(server().requests().size(), GetParam() == PrinterFamily::Px3100 ? 0u : 1u);

    ASSERT_THAT(run(sale() + "\r\n\r\n"), IsEmpty()) << lastError;
    EXPECT_EQ(infoLines().at(3), "25031400002");
}

/// A file that holds nothing is a job that fails, or the POS would wait for ever for it to go.
TEST_P(OneJobAFile, AFileThatHoldsNothingFailsAsAnEmptyJob)
{
    for (const std::string job : {"", "\x1A"}) {
        EXPECT_THAT(run(job), ElementsAre(-1001)) << job;
        EXPECT_THAT(lastError, HasSubstr("Úloha je prázdna."));
        EXPECT_EQ(infoLines().at(0), "-1001");
        EXPECT_EQ(sandbox.read("blocek.err"), job);
        EXPECT_FALSE(sandbox.exists("blocek.txt"));
        std::filesystem::remove(sandbox.path("blocek.err"));
    }
    ASSERT_THAT(run(sale()), IsEmpty()) << lastError;
}

/// The largest document that the language allows, behind blanks and followed by fill up to the limit, stands with its
/// requests in the marker; the debug and the error file keep only its beginning. A byte more, or a file of 1 GiB, is
/// refused unread.
TEST_P(OneJobAFile, AJobUpToTheLimitIsTakenAndALargerOneIsRefusedUnread)
{
    config().debug = true;
    config().billCopy = true;  // The shop's own journal, which keeps every job whole.
    std::string name = "\"";   // Of 255 letters, each of which takes five or six times its room in the request.
    for (int i = 0; i < 127; ++i)
        name += "&\"";
    std::string items;
    for (int i = 0; i < 500; ++i)
        items += item(name, "1NNN", "0.01");
    std::string largest = std::string(1000, ' ') + receipt(items, "5.00");
    ASSERT_LT(largest.size(), kMaxJobSize);
    largest.resize(kMaxJobSize, '\0');
    ASSERT_THAT(run(largest), IsEmpty()) << lastError;
    EXPECT_EQ(infoLines().at(0), "1");
    EXPECT_LT(std::filesystem::file_size(sandbox.path("debug.txt")), 65 * 1024u);
    EXPECT_THAT(cp1250ToUtf8(sandbox.read("debug.txt")), HasSubstr(" bajtov úlohy sa nezapísalo]"));
    EXPECT_EQ(sandbox.read("zurnal.txt"), largest);

    const std::string larger = sale("1.00") + std::string(kMaxJobSize + 1 - sale("1.00").size(), '\0');
    EXPECT_THAT(run(larger), ElementsAre(errc::kInvalidData));
    EXPECT_THAT(lastError, HasSubstr("príliš veľký"));
    EXPECT_EQ(infoLines().at(0), "-507");
    EXPECT_EQ(sandbox.read("blocek.err"), larger);
    std::filesystem::remove(sandbox.path("blocek.err"));

    const auto copied = std::filesystem::file_size(sandbox.path("debug.txt"));
    const auto failures = std::filesystem::file_size(sandbox.path("fmerr.bin"));
    const int before = screen.billsEnded;
    {
        std::ofstream(sandbox.path("blocek.txt")) << sale("2.00");
        std::filesystem::resize_file(sandbox.path("blocek.txt"), std::uintmax_t{1} << 30);  // Sparse: nothing written.
    }
    runUntil([&] { return screen.billsEnded > before; });
    runUntilIdle();
    EXPECT_THAT(takeErrors(), ElementsAre(errc::kInvalidData));
    EXPECT_EQ(std::filesystem::file_size(sandbox.path("blocek.err")), std::uintmax_t{1} << 30);
    EXPECT_EQ(std::filesystem::file_size(sandbox.path("debug.txt")), copied + 23);  // Its time and an empty job.
    EXPECT_LT(std::filesystem::file_size(sandbox.path("fmerr.bin")), failures + 1024);

    ASSERT_THAT(run(sale()), IsEmpty()) << lastError;
    EXPECT_EQ(infoLines().at(0), "1");
}

INSTANTIATE_TEST_SUITE_P(Commands, OneJobAFile, testing::Values(PrinterFamily::Px2100, PrinterFamily::Px3100));

class Commands : public testing::Test, protected Till {
protected:
    Commands() : Till({.listener = sim::JobListener::Tcp}) {}

    std::string printedBy(std::string_view command)
    {
        start();
        takePaper();
        EXPECT_EQ(ask(command), "") << command;
        return takePaper();
    }
};

/// A TCP job over the limit arrives only in part. Its copies keep its first 64 KiB, as of any large job, and say that
/// at least the rest of the limit's worth was left out.
TEST_F(Commands, TheCopiesOfAJobOverTheLimitKeepItsBeginningAndSaySo)
{
    config().debug = true;
    std::string job = "\033b";
    for (int line = 0; job.size() <= kMaxJobSize; ++line)
        job += fmt::format("{:08}\r\n", line);
    job += "\033e";
    EXPECT_THAT(run(job), ElementsAre(errc::kTcpListener));
    const std::string copy =
        job.substr(0, 64 * 1024) + "\r\n[ďalších najmenej 983041 bajtov úlohy sa nezapísalo]"_cp1250;
    for (const char* name : {"debug.txt", "fmerr.bin"}) {
        EXPECT_THAT(sandbox.read(name), HasSubstr(copy)) << name;
        EXPECT_LT(std::filesystem::file_size(sandbox.path(name)), copy.size() + 256) << name;
    }
}

TEST_F(Commands, ADailyClosureClosesTheDayOnlyWhenItCanBePrinted)
{
    run(sale("12.30"));
    run(receipt(item("Tovar", "1NNN", "2.70"), "2.70", "^nT-2^k"));
    EXPECT_THAT(unframed(ask("\033!R\033e")), HasSubstr(R"("dayAmount":"15.00")"));
    EXPECT_THAT(unframed(ask("\033!r25031400001\r\033e")), HasSubstr(R"("billAmount":"12.30")"));
    EXPECT_THAT(unframed(ask("\033!nT-2\033e")), HasSubstr(R"("billAmount":"2.70")"));
    EXPECT_EQ(ask("\033!nT-3\033e"), "\x15");
    EXPECT_THAT(printedBy("\033x\033e"), HasSubstr("15.00"));

    printer().setCondition(sim::PrinterCondition::OutOfPaper);
    EXPECT_THAT(run("\033d\033e"), ElementsAre(-510));
    printer().setCondition(sim::PrinterCondition::Ready);
    EXPECT_THAT(ask("\033!p\033e"), HasSubstr(R"("dayOpen":true)"));

    EXPECT_THAT(printedBy("\033d\033e"), AllOf(HasSubstr("Žltý kôň"), HasSubstr("15.00")));
    EXPECT_THAT(ask("\033!p\033e"), HasSubstr(R"("dayOpen":false)"));
    EXPECT_THAT(printedBy("\033m\033e"), HasSubstr("15.00"));
    EXPECT_THAT(printedBy("\033XD20250314\r20250314\r\033e"), HasSubstr("15.00"));
    EXPECT_THAT(printedBy("\033XS25031400002\r25031400002\r\033e"), AllOf(HasSubstr("2.70"), Not(HasSubstr("15.00"))));
    EXPECT_THAT(run("\033XD20250230\r20250314\r\033e"), ElementsAre(-507));
    EXPECT_EQ(infoLines().at(0), "1");  // A failed command is no failed document.
}

TEST_F(Commands, AFailedClosureOrSummaryIsLoggedOnceAsUnexpectedAndAReportSaysWhichFailed)
{
    run(sale());
    sales("ALTER TABLE Tender RENAME TO Payment");
    const std::pair<const char*, std::string> commands[] = {
        {"\033d\033e", "Dennú uzávierku sa nepodarilo vytvoriť.\r\n"_cp1250},
        {"\033x\033e", "Priebežnú uzávierku sa nepodarilo vytvoriť.\r\n"_cp1250},
        {"\033m\033e", "Mesačnú uzávierku sa nepodarilo vytvoriť.\r\n"_cp1250},
        {"\033XD20250314\r20250314\r\033e", "Súhrnný prehľad sa nepodarilo vytvoriť.\r\n"_cp1250},
        {"\033XS25031400001\r25031400001\r\033e", "Súhrnný prehľad sa nepodarilo vytvoriť.\r\n"_cp1250},
        {"\033!R\033e", ""},  // Answers for the POS, which makes its own of them.
        {"\033!r25031400001\r\033e", ""},
    };
    const std::string missing =
        "V databáze predaja "_cp1250 + sandbox.path("Sales/sales.db") + " chýba tabuľka Tender."_cp1250;
    for (const auto& [command, report] : commands) {
        log.entries.take();
        run(command);
        EXPECT_THAT(log.entries.take(), ElementsAre(testing::FieldsAre(errc::kUnexpected, report + missing)))
            << command;
    }
    EXPECT_THAT(sales("SELECT summaryId FROM Receipt"), ElementsAre("0"));
}

/// A damaged index of open documents would close another day than the books hold: the closure closes and prints
/// nothing, and tells the operator which file to check, and how, until the file is mended.
TEST_F(Commands, AClosureOverADamagedIndexClosesNothingAndNamesTheCheck)
{
    run(sale("5.00"));
    const auto declareIndex = [&](const std::string& condition) {
        sales(
            "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = 'CREATE INDEX idx_receipt_open ON Receipt "
            "(summaryId) WHERE " +
            condition + "' WHERE name = 'idx_receipt_open'");
    };
    // The program reads the declaration when it starts, and keeps the index as declared: the next sale misses it.
    declareIndex("summaryId = 1");
    restart();
    run(sale("7.00"));
    declareIndex("summaryId = 0");
    restart();
    takePaper();
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THAT(run("\033d\033e"), ElementsAre(errc::kUnexpected));
        EXPECT_THAT(lastError, AllOf(StartsWith("Dennú uzávierku sa nepodarilo vytvoriť.\r\n"),
                                     HasSubstr("Sales/sales.db\" \"PRAGMA integrity_check\"")));
    }
    EXPECT_EQ(takePaper(), "");
    EXPECT_THAT(sales("SELECT summaryId FROM Receipt NOT INDEXED"), ElementsAre("0", "0"));

    sales("REINDEX");
    EXPECT_THAT(printedBy("\033d\033e"), HasSubstr("12.00"));
}

TEST_F(Commands, AClosureWithoutItsDatabaseIsLoggedOnceAsSuch)
{
    sandbox.write("Sales/sales.db/in the way", "");
    // The first closure after the start also opens the database, and must not log its failure a second time.
    for (const char* command : {"\033d\033e", "\033d\033e", "\033x\033e", "\033!R\033e"}) {
        run(command);
        EXPECT_THAT(log.entries.take(), ElementsAre(testing::FieldsAre(errc::kSalesDatabase, testing::_))) << command;
    }
}

constexpr const char* kClosures[] = {"\033d\033e", "\033x\033e", "\033m\033e", "\033XD20250314\r20250314\r\033e"};

TEST_F(Commands, ASaleThatTheBooksRefuseForGoodIsTheOperatorsAndKeepsNoClosureWaiting)
{
    start();
    refuseSales();
    EXPECT_THAT(run(sale()), ElementsAre(errc::kUnexpected));
    EXPECT_THAT(lastError, AllOf(HasSubstr("Pokladna zatvorena"), HasSubstr("Doklad 25031400001 platí, ale chýba v "
                                                                            "uzávierkach.")));
    EXPECT_EQ(infoLines().at(0), "1");  // It stands.
    // Its Id, which no answer may give again, and its number, which the daily closure names.
    EXPECT_THAT(markerSections(), ElementsAre("BOOKS", "UID 25031400001"));

    EXPECT_THAT(unframed(ask("\033!R\033e")), HasSubstr(R"("dayAmount":"0.00")"));
    takePaper();
    for (const char* closure : kClosures)
        EXPECT_THAT(run(closure), IsEmpty()) << closure;
    EXPECT_THAT(takePaper(), HasSubstr("V uzávierke chýbajú doklady,\nktoré platia:\n25031400001\n"));
    EXPECT_NO_THROW(model().printIntermediateReport());
    EXPECT_THAT(screen.notices.take(), IsEmpty());
}

/// The waiting sale is booked before each closure and each summary of the day, or refused for good and handed over.
TEST_F(Commands, ClosuresAndTheDaysFiguresWaitForAKeptSaleAndNameIt)
{
    sandbox.write("Sales", "a file in the folder's place");
    EXPECT_THAT(run(sale()), IsEmpty());
    screen.notices.take();
    const std::string waits =
        "predaj dokladu 25031400001, ktorý platí, ešte nie je zapísaný v databáze predaja. "
        "Uvoľnite disk alebo ukončite program, ktorý zamyká Sales/sales.db";
    for (const char* closure : kClosures) {
        EXPECT_THAT(run(closure), ElementsAre(errc::kSalesDatabase)) << closure;
        EXPECT_THAT(lastError, AllOf(StartsWith("Uzávierku nemožno vykonať: "), HasSubstr(waits))) << closure;
    }
    try {
        model().printDailyReport();
        ADD_FAILURE() << "The window's closure is done without the sale";
    } catch (const FmException& error) {
        EXPECT_EQ(error.code(), errc::kSalesDatabase);
    }

    // While another program holds the books, they can still be read, but the POS gets no figures without the sale.
    std::filesystem::remove(sandbox.folder() / "Sales");
    std::optional<qm3100::dal::SQLite3Database> otherProgram(refuseSales());
    otherProgram->exec("BEGIN IMMEDIATE");
    log.entries.take();
    EXPECT_EQ(ask("\033!R\033e"), "\x15");
    EXPECT_THAT(log.entries.take(),
                Contains(FieldsAre(errc::kSalesDatabase, StartsWith("Údaje dňa nemožno poskytnúť: "_cp1250))));

    // Now the books refuse it for good: the operator is told once, and the closures go on.
    otherProgram.reset();
    EXPECT_THAT(run("\033x\033e"), IsEmpty());
    EXPECT_THAT(screen.notices.take(),
                ElementsAre("Doklad 25031400001 platí, ale chýba v uzávierkach.\r\nDatabáza predaja "_cp1250 +
                            sandbox.path("Sales/sales.db") + " zápis odmietla s dôvodom: Pokladna zatvorena."_cp1250));
    EXPECT_THAT(markerSections(), ElementsAre("BOOKS", "UID 25031400001"));
    restart();
    for (const char* closure : kClosures)
        EXPECT_THAT(run(closure), IsEmpty()) << closure;
    EXPECT_THAT(screen.notices.take(), IsEmpty());
}

/// A closure refused for sales that wait names each of them, whatever each waits for, and writes one line to the log,
/// which says why the books take none now.
TEST_F(Commands, AClosureRefusedForWaitingSalesNamesThemAllInOneLine)
{
    sandbox.write("Sales", "a file in the folder's place");
    ASSERT_THAT(run(sale()), IsEmpty());
    printer().inject({.kind = sim::PrinterFault::Refuse, .at = "W XO", .times = sim::PrinterFault::kAlways});
    ASSERT_THAT(run(sale("5.00")), ElementsAre(errc::kChduUnresolved));
    printer().clearFaults();
    printer().inject({.kind = sim::PrinterFault::Refuse, .at = "W XO", .times = sim::PrinterFault::kAlways});
    host->connectPrinter();
    takeErrors();
    log.entries.take();

    EXPECT_THAT(run("\033x\033e"), ElementsAre(errc::kChduUnresolved));
    EXPECT_THAT(lastError, AllOf(StartsWith("Uzávierku nemožno vykonať: doklad 25031400002, ktorý platí, ešte nie je "
                                            "zapísaný v CHDU. Skúste to znova, keď ho CHDU prijme po pripojení "
                                            "tlačiarne. Predaj dokladu 25031400001, ktorý platí, ešte nie je zapísaný "
                                            "v databáze predaja."),
                                 HasSubstr("nie je priečinok, ale súbor")));
    EXPECT_THAT(log.entries.take(), Contains(FieldsAre(errc::kChduUnresolved, StartsWith("Uzávierku nemožno"_cp1250))));

    // Once the CHDU has the record, the sale that waits for the books alone is named, in the one line of the refusal.
    printer().clearFaults();
    host->connectPrinter();
    takeErrors();
    log.entries.take();
    EXPECT_THAT(run("\033x\033e"), ElementsAre(errc::kSalesDatabase));
    EXPECT_THAT(lastError, StartsWith("Uzávierku nemožno vykonať: predaje dokladov 25031400001, 25031400002, ktoré "
                                      "platia, ešte nie sú zapísané v databáze predaja."));
    EXPECT_THAT(log.entries.take(), ElementsAre(FieldsAre(errc::kSalesDatabase, AllOf(StartsWith("Uzávierku"_cp1250),
                                                                                      HasSubstr("ale súbor"_cp1250)))));
}

/// Registered later, an offline document gives its sale the UID, at the time of its registration. Books that do not
/// take it then take it later, also after a restart, and until they do the POS does not read the document without it.
TEST_F(Commands, AnIdentifierThatTheBooksDoNotTakeAtOnceWaitsUntilTheyDo)
{
    server().setFault(sim::EkasaFault::unreachable());
    EXPECT_THAT(run(sale()), IsEmpty());
    server().setFault(sim::EkasaFault::none());
    std::optional<qm3100::dal::SQLite3Database> otherProgram(sandbox.path("Sales/sales.db"));
    otherProgram->exec("BEGIN IMMEDIATE");
    clock.set("2025-03-14T10:00:00");
    screen.notices.take();
    EXPECT_THAT(run("\033S\033e"), IsEmpty());
    const std::string uid = server().requests().at(0).id;
    EXPECT_THAT(
        screen.notices.take(),
        ElementsAre(HasSubstr("25031400001 je zaevidovaný, ale databáza predaja teraz neprijala jeho UID "_cp1250 +
                              uid + ". Zapíše sa doň samo"_cp1250)));

    clock.set("2025-03-14T10:30:00");
    restart();
    log.entries.take();
    EXPECT_EQ(ask("\033!r25031400001\r\033e"), "\x15");
    EXPECT_THAT(log.entries.take(), Contains(FieldsAre(errc::kSalesDatabase, HasSubstr("UID dokladu 25031400001"))));

    otherProgram.reset();
    EXPECT_THAT(unframed(ask("\033!r25031400001\r\033e")), HasSubstr(R"("uid":")" + uid + '"'));
    EXPECT_THAT(sales("SELECT uid, dateReg FROM Receipt"), ElementsAre(uid + "|2025-03-14 10:00:00"));
    EXPECT_THAT(screen.notices.take(), Contains("UID dokladu 25031400001 je zapísané v databáze predaja."_cp1250));
    EXPECT_FALSE(sandbox.exists("pending.ini"));
}

TEST_F(Commands, AnIdentifierThatTheBooksSkipIsTheOperators)
{
    server().setFault(sim::EkasaFault::unreachable());
    EXPECT_THAT(run(sale()), IsEmpty());
    server().setFault(sim::EkasaFault::none());
    sales("CREATE TRIGGER Skip BEFORE UPDATE ON Receipt BEGIN SELECT RAISE(IGNORE); END");
    screen.notices.take();
    EXPECT_THAT(run("\033S\033e"), IsEmpty());
    EXPECT_THAT(screen.notices.take(),
                ElementsAre(AllOf(
                    StartsWith("Doklad 25031400001 je zaevidovaný, ale v databáze predaja chýba jeho UID "_cp1250),
                    HasSubstr("Riadok tabuľky Receipt sa nezapísal a databáza neuviedla prečo"_cp1250))));
    EXPECT_THAT(markerSections(), ElementsAre("UID 25031400001"));  // Never written, and never given to another.
}

/// What the books refuse for good is told as a sentence of its own after the notice's, in Slovak, with the reason
/// that the database gave, if any.
TEST_F(Commands, TheBooksReasonIsASentenceOfItsOwn)
{
    refuseSales();
    const std::string books = sandbox.path("Sales/sales.db");
    sales(
        "DROP TRIGGER Closed; CREATE TRIGGER Closed BEFORE INSERT ON Location BEGIN SELECT RAISE(ABORT, 'loc boom'); "
        "END; CREATE TRIGGER Skip BEFORE INSERT ON Receipt BEGIN SELECT RAISE(IGNORE); END");
    EXPECT_THAT(run(exampleJob("location.txt")), IsEmpty());
    EXPECT_THAT(screen.notices.take(), Contains("Poloha je zaevidovaná, ale v databáze predaja chýba jej Id "_cp1250 +
                                                server().requests().back().id + ".\r\nDatabáza predaja "_cp1250 +
                                                books + " zápis odmietla s dôvodom: loc boom."_cp1250));
    run(sale());
    EXPECT_THAT(lastError, HasSubstr("Riadok tabuľky Receipt sa nezapísal a databáza neuviedla prečo.\r\n"
                                     "Doklad 25031400001 platí, ale chýba v uzávierkach."));
}

/// A sale that stands but waits for its CHDU record is in no closure yet, and has no printout: the closures, the day's
/// figures and the last document's copy and text are refused until the CHDU has the record, which a reconnect writes.
TEST_F(Commands, ClosuresAndCopiesWaitForASaleThatTheChduHasNotRecordedAndNameIt)
{
    ASSERT_THAT(run(sale("5.00")), IsEmpty());
    printer().inject({.kind = sim::PrinterFault::Refuse, .at = "W XO", .times = sim::PrinterFault::kAlways});
    ASSERT_THAT(run(sale()), ElementsAre(errc::kChduUnresolved));
    takePaper();
    const std::string waits = "doklad 25031400002, ktorý platí, ešte nie je zapísaný v CHDU";
    for (const char* closure : kClosures) {
        host->connectPrinter();  // The CHDU still refuses it, and no job is taken after the refusal.
        EXPECT_THAT(run(closure), ElementsAre(errc::kChduUnresolved)) << closure;
        EXPECT_THAT(lastError, StartsWith("Uzávierku nemožno vykonať: " + waits)) << closure;
    }
    host->connectPrinter();
    EXPECT_EQ(ask("\033!R\033e"), "\x15");
    EXPECT_THAT(lastError, StartsWith("Údaje dňa nemožno poskytnúť: " + waits));
    host->connectPrinter();
    EXPECT_THAT(run("\033c\033e"), ElementsAre(-1120));
    EXPECT_THAT(lastError, HasSubstr("posledný doklad 25031400002 platí, ale ešte nie je zapísaný v CHDU"));
    EXPECT_EQ(ask("\033q\033e"), "\x15");
    EXPECT_EQ(takePaper(), "");  // Neither a closure nor the first sale's copy.

    printer().clearFaults();
    host->connectPrinter();
    EXPECT_THAT(journal(), ElementsAre("XO 1", "XO 2"));
    EXPECT_THAT(printedBy("\033x\033e"), HasSubstr("17.30"));
}

/// A question about a sale that waits for its CHDU record is refused with the reason in the log, and the window's copy
/// of it says what the copy of the last document says. Of the sale before it, the CHDU still answers.
TEST_F(Commands, QuestionsAboutASaleThatTheChduHasNotRecordedGetTheReason)
{
    ASSERT_THAT(run(sale("5.00")), IsEmpty());
    printer().inject({.kind = sim::PrinterFault::Refuse, .at = "W XO", .times = sim::PrinterFault::kAlways});
    ASSERT_THAT(run(receipt(item("Tovar", "1NNN", "12.30"), "12.30", "^nT-2^k")), ElementsAre(errc::kChduUnresolved));
    takePaper();
    const std::string waits = "doklad 25031400002, ktorý platí, ešte nie je zapísaný v CHDU"_cp1250;
    const std::string noCopy =
        "Kópia sa nedá vytlačiť: posledný doklad 25031400002 platí, ale ešte nie je zapísaný v "
        "CHDU"_cp1250;
    const std::tuple<const char*, short, std::string> questions[] = {
        {"\033!r25031400002\r\033e", errc::kChduUnresolved, waits},
        {"\033!nT-2\033e", errc::kChduUnresolved, waits},
        {"\033Q25031400002\r\033e", errc::kChduUnresolved, waits},
        {"\033U25031400002\r\033e", errc::kChduUnresolved, waits},
        {"\033C25031400002\r\033e", -1120, noCopy},
    };
    for (const auto& [question, code, reason] : questions) {
        host->connectPrinter();  // The CHDU still refuses it, and no job is taken after the refusal.
        log.entries.take();
        EXPECT_EQ(ask(question), "\x15") << question;
        EXPECT_THAT(log.entries.take(), Contains(FieldsAre(code, HasSubstr(reason)))) << question;
    }
    host->connectPrinter();
    try {
        model().printParagonCopy("25031400002");
        ADD_FAILURE() << "The window's copy is printed";
    } catch (const FmException& error) {
        EXPECT_EQ(error.code(), -1120);
        EXPECT_THAT(error.what(), HasSubstr(noCopy));
    }
    EXPECT_EQ(takePaper(), "");

    EXPECT_THAT(unframed(ask("\033Q25031400001\r\033e")), HasSubstr("5.00"));
    EXPECT_NO_THROW(model().printParagonCopy("25031400001"));
    EXPECT_THAT(takePaper(), HasSubstr("5.00"));
}

/// Nor does the POS read a sale that waits for the books without being told why, by number or by its identifier.
TEST_F(Commands, QuestionsAboutASaleThatWaitsForTheBooksGetTheReason)
{
    sandbox.write("Sales", "a file in the folder's place");
    ASSERT_THAT(run(receipt(item("Tovar", "1NNN", "12.30"), "12.30", "^nT-2^k")), IsEmpty());
    screen.notices.take();
    std::filesystem::remove(sandbox.folder() / "Sales");
    std::filesystem::create_directories(sandbox.folder() / "Sales");
    const auto otherProgram = qm3100::dal::openReceiptDatabase(sandbox.path("Sales/sales.db"));
    otherProgram->exec("BEGIN IMMEDIATE");  // The books can be read, but not written.
    for (const char* question : {"\033!r25031400001\r\033e", "\033!nT-2\033e"}) {
        log.entries.take();
        EXPECT_EQ(ask(question), "\x15") << question;
        EXPECT_THAT(log.entries.take(),
                    Contains(FieldsAre(errc::kSalesDatabase,
                                       AllOf(StartsWith("Údaje dokladu nemožno poskytnúť: "_cp1250),
                                             HasSubstr("25031400001, ktorý platí, ešte nie je zapísaný v databáze "
                                                       "predaja"_cp1250)))))
            << question;
    }
    otherProgram->exec("COMMIT");
    EXPECT_THAT(unframed(ask("\033!nT-2\033e")), HasSubstr(R"("billAmount":"12.30")"));
}

/// A test receipt counts in no closure, also when its CHDU record comes later.
TEST_F(Commands, ATestReceiptWhoseChduRecordComesLaterIsNeverBooked)
{
    config().printer.test = true;
    printer().inject({.kind = sim::PrinterFault::Refuse, .at = "W XO", .times = sim::PrinterFault::kAlways});
    ASSERT_THAT(run(sale("11.15")), ElementsAre(errc::kChduUnresolved));
    printer().clearFaults();
    host->connectPrinter();
    EXPECT_THAT(journal(), ElementsAre("XO 1"));
    EXPECT_FALSE(sandbox.exists("pending.ini"));
    EXPECT_THAT(sales("SELECT uniqueNumber FROM Receipt"), IsEmpty());
    restart();
    EXPECT_THAT(sales("SELECT uniqueNumber FROM Receipt"), IsEmpty());
    EXPECT_THAT(printedBy("\033d\033e"), AllOf(HasSubstr("NEEXISTUJE"), Not(HasSubstr("Neplatné"))));
}

/// The operator's closure does not wait for a reconnect: once the printer answers, it writes the record that a kept
/// sale waits for, and then counts the sale; while the CHDU still refuses the record, it is refused.
TEST_F(Commands, AClosureFirstTriesToWriteTheRecordThatAKeptSaleWaitsFor)
{
    ASSERT_THAT(run(sale("5.00")), IsEmpty());
    printer().inject({.kind = sim::PrinterFault::Refuse, .at = "W XO", .times = sim::PrinterFault::kAlways});
    ASSERT_THAT(run(sale()), ElementsAre(errc::kChduUnresolved));
    takePaper();
    try {
        model().printDailyReport();
        ADD_FAILURE() << "The day is closed without the sale";
    } catch (const FmException& error) {
        EXPECT_EQ(error.code(), errc::kChduUnresolved);
    }
    EXPECT_THAT(journal(), ElementsAre("XO 1"));

    printer().clearFaults();
    EXPECT_NO_THROW(model().printDailyReport());
    EXPECT_THAT(journal(), ElementsAre("XO 1", "XO 2"));
    EXPECT_THAT(takePaper(), HasSubstr("17.30"));
}

/// While no job is taken, a question gets its answer at once: the last document's record, or NAK, which that record
/// explains. Nothing that it asks for is done.
TEST_F(Commands, WhileNoJobIsTakenEveryQuestionIsAnsweredAtOnce)
{
    printer().inject({.kind = sim::PrinterFault::Refuse, .at = "W XO", .times = sim::PrinterFault::kAlways});
    ASSERT_THAT(run(sale()), ElementsAre(errc::kChduUnresolved));
    ASSERT_FALSE(model().isAccepting());
    hangUp();
    PosConnection pos = PosConnection::toPort(shop.listenerPort());
    const auto answer = [&](std::string_view question) {
        pos.send(question);
        runUntil([&] { return pos.available() > 0; });
        return pos.take();
    };
    EXPECT_THAT(unframed(answer("\033!I\033e")), HasSubstr("25031400001"));
    for (const char* question : {"\033!R\033e", "\033!s\033e", "\033q\033e", "\033U25031400001\r\033e", "\033+T1\033e"})
        EXPECT_EQ(answer(question), "\x15") << question;
    EXPECT_FALSE(config().printer.test);
    EXPECT_THAT(log.entries.take(),
                Contains(FieldsAre(errc::kTcpListener,
                                   HasSubstr("Na ESC !R sa odpovedalo NAK. Úlohy sa teraz neprijímajú."_cp1250))));
}

TEST_F(Commands, PrintoutsGoThroughTheChduAsPayloads)
{
    EXPECT_EQ(printedBy("\033nŽltý ~41\r\n\033e"_cp1250), "Žltý A\n");
    EXPECT_EQ(printedBy("\033F~41\xA6\r\n\x03\033e"), "~41Ž\n");
    printedBy("\033>^E#WXO\r\n\033e");
    EXPECT_THAT(journal(), IsEmpty());
    EXPECT_THAT(printer().violations(), IsEmpty());

    run("\033o\033e");
    EXPECT_THAT(printer().paper().bytes(), EndsWith("\x1B\x70\x30\x14\x96"));
    EXPECT_THAT(run("\033c\033e"), ElementsAre(-1120));
    run(sale());
    EXPECT_THAT(printedBy("\033c\033e"), ContainsRegex("KOPIA DOKLADU.*12.30"));

    run("\033+T1\033e");
    EXPECT_THAT(run("\033nText\033e"), ElementsAre(-504));
}

TEST_F(Commands, PrinterCommandsInFrontOfACommandGoToThePrinterFirst)
{
    start();
    const std::pair<std::string, std::string> cases[] = {
        {"\033@", "\033nHello\r\n\033e"},
        {"\033t\001", "\033Fraw\003\033e"},
        {"\033p0\024\062", "\033x\033e"},
        {"\033@\033a1", "\033I\033e"},
    };
    for (const auto& [lead, command] : cases) {
        printer().paper().clear();
        EXPECT_THAT(run(lead + command), IsEmpty()) << command;
        EXPECT_THAT(printer().paper().bytes(), StartsWith(lead)) << command;
    }

    // Whatever refuses the job does so before they are sent.
    model().setTestMode(true);
    printer().paper().clear();
    EXPECT_THAT(run("\033@\033nHello\r\n\033e"), ElementsAre(errc::kTestModeForbids));
    EXPECT_EQ(printer().paper().bytes(), "");
}

TEST_F(Commands, OfflineDocumentsAreSentOnRequest)
{
    server().setFault(sim::EkasaFault::unreachable());
    run(sale());
    run(exampleJob("location.txt"));
    run("\033S\033e");
    EXPECT_THAT(screen.notices.take(), ElementsAre(HasSubstr("nie je pripravene")));
    server().setFault(sim::EkasaFault::none());
    EXPECT_THAT(run("\033S\033e"), IsEmpty());
    EXPECT_THAT(journal(), ElementsAre("XN 1", "XN 0", "XW 1", "XW 0"));
}

class Px3100 : public testing::Test, protected Till {
protected:
    Px3100() : Till({.printer = PrinterFamily::Px3100}) { start(); }
};

TEST_F(Px3100, GetsJobsUnreadAndItsRecordGoesIntoTheInfoFiles)
{
    config().delESCI = true;
    EXPECT_THAT(run(receipt(item("Tovar", "1NNN", "12.47"), "12.47", "\033I")), IsEmpty());
    EXPECT_THAT(shop.px3100().jobs(), testing::Contains(receipt(item("Tovar", "1NNN", "12.47"), "12.47")));
    const sim::Px3100Document document = shop.px3100().documents().at(0);
    EXPECT_EQ(sandbox.read("info.txt"), document.infoLines());
    EXPECT_EQ(sandbox.read("info.json"), document.json());
    EXPECT_THAT(server().requests(), IsEmpty());

    EXPECT_THAT(run(receipt(item("Tovar", "1NNN", "1.00"), "1.00", "\033\033I#WXO")), ElementsAre(-553));

    config().getInfo = false;
    EXPECT_THAT(run("\033bno total\033e"), ElementsAre(-550));
    EXPECT_TRUE(sandbox.exists("blocek.err"));
}

TEST_F(Px3100, RatesThatThePrinterDoesNotTakeLeaveTheSavedSettingsAsTheyWere)
{
    const auto savedRate = [this] {
        return getIniValue(IniFile(sandbox.path("config.ini")).map, "CONFIG", "DPH1", "");
    };
    ASSERT_THAT(run("\033+d21\r19\r0\r5\r20\r10\r0\r\033e"), IsEmpty());
    printer().switchOff();
    EXPECT_THAT(run("\033+d22\r19\r0\r5\r20\r10\r0\r\033e"), testing::Not(IsEmpty()));
    EXPECT_EQ(savedRate(), "21");
}

TEST_F(Px3100, GetsADocumentWholeWithThePrinterCommandsInFrontOfIt)
{
    const std::string job = "\033@\033a0\r\n" + sale();
    EXPECT_THAT(run(job), IsEmpty()) << lastError;
    EXPECT_THAT(shop.px3100().jobs(), testing::Contains(job));
    ASSERT_EQ(shop.px3100().documents().size(), 1u);
    EXPECT_EQ(shop.px3100().documents()[0].total, 1230);
    EXPECT_EQ(infoLines().at(3), "25031400001");
}

TEST_F(Px3100, AJobThatEndsBeforeItBeginsIsRefusedAndTheNextOneIsTakenAtOnce)
{
    ASSERT_THAT(run(sale()), IsEmpty());
    const std::size_t sent = shop.px3100().jobs().size();
    EXPECT_THAT(run("\033e\001" + sale()), ElementsAre(errc::kForbiddenSequence));
    EXPECT_EQ(shop.px3100().jobs().size(), sent);
    EXPECT_TRUE(sandbox.exists("blocek.err"));
    // A failure is framed as the printer frames its records.
    EXPECT_THAT(sandbox.read("info.txt"), AllOf(StartsWith("-553\r\n"), EndsWith("\r\n\x03")));

    EXPECT_THAT(run(sale()), IsEmpty());
    EXPECT_EQ(infoLines().at(3), "25031400002");
}

TEST_F(Px3100, AJobLostOnTheLineIsNotMistakenForTheOneBefore)
{
    run(sale());
    printer().inject({.kind = sim::PrinterFault::Silence, .at = "ESC b"});
    EXPECT_THAT(run(sale()), ElementsAre(-1008));
    EXPECT_EQ(infoLines().at(0), "-1008");

    // With both queries off, a reading that is not forced succeeds without asking the printer.
    config().getInfo = config().getInfoJson = false;
    model().getPrinterInfo(false, true);
    model().setListening(true);
    printer().inject({.kind = sim::PrinterFault::Silence, .at = "ESC b"});
    EXPECT_THAT(run(sale()), ElementsAre(-1008));
}

TEST_F(Px3100, ATestModeThatStaysOnIsNotReportedAsOff)
{
    model().setTestMode(true);
    printer().inject({.kind = sim::PrinterFault::Refuse, .at = "ESC +T"});
    EXPECT_THAT(run("\033+T0\033e"), ElementsAre(-510));
    EXPECT_TRUE(config().printer.test);
}

TEST_F(Px3100, ADocumentWhoseResultCannotBeReadStandsAndIsNamed)
{
    run(sale());
    printer().inject({.kind = sim::PrinterFault::Drop, .at = "ESC I"});
    EXPECT_THAT(run(sale()), ElementsAre(-1006));
    EXPECT_THAT(lastError, HasSubstr("po doklade 25031400001"));
    EXPECT_FALSE(sandbox.exists("blocek.txt") || sandbox.exists("blocek.err") || sandbox.exists("info.txt"));

    host->connectPrinter();
    EXPECT_EQ(infoLines().at(3), "25031400002");
}

}  // namespace
}  // namespace nolta::test
