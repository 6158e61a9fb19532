#include <filesystem>

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "foundation/bytes.h"
#include "foundation/escape_codes.h"
#include "foundation/text.h"
#include "model/till.h"

// The POS reads the record of the last document from "info.txt", "info.json" and the answer to ESC I. A start must
// leave it as the POS was told, unless the start itself settles a document.

namespace nolta::test {
namespace {

using sim::EkasaFault;
using sim::PrinterFamily;
using sim::PrinterFault;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

/// Everything through which the POS learns of the last document.
struct PosView {
    std::vector<std::string> info;
    std::string json;
    std::string answer;   ///< To ESC I.
    std::string summary;  ///< The data of the answer to ESC ! I.

    bool operator==(const PosView&) const = default;
};

void PrintTo(const PosView& view, std::ostream* out)
{
    *out << testing::PrintToString(view.info) << " " << view.json << " " << testing::PrintToString(view.answer) << " "
         << view.summary;
}

/// The data of a framed answer, or what is wrong with it.
std::string unframed(const std::string& answer)
{
    const bool isWhole = answer.starts_with(kAck) && answer.size() == 3u + bytesToUInt16BE(answer.substr(1));
    return isWhole ? answer.substr(3) : "not framed: " + testing::PrintToString(answer);
}

class LastDocument : public testing::TestWithParam<PrinterFamily>, protected Till {
protected:
    LastDocument() : Till({.printer = GetParam(), .listener = sim::JobListener::Tcp}) {}

    PosView posView()
    {
        const std::string answer = ask("\033I\033e");
        const std::string summary = ask("\033!I\033e");
        return {infoLines(), sandbox.read("info.json"), answer, unframed(summary)};
    }
};

INSTANTIATE_TEST_SUITE_P(, LastDocument, testing::Values(PrinterFamily::Px2100, PrinterFamily::Px3100),
                         [](const auto& family) {
                             return family.param == PrinterFamily::Px2100 ? "Px2100" : "Px3100";
                         });

TEST_P(LastDocument, AFailedJobIsStillTheLastAfterPlainStarts)
{
    ASSERT_THAT(run(sale()), IsEmpty());
    printer().setCondition(sim::PrinterCondition::Busy);
    EXPECT_THAT(run(sale()), ElementsAre(-510));
    printer().setCondition(sim::PrinterCondition::Ready);
    const PosView failed = posView();
    EXPECT_EQ(failed.info.at(0), "-510");
    EXPECT_THAT(failed.answer, StartsWith("-510\r\nNONE\r\n"));
    EXPECT_THAT(failed.json, HasSubstr(R"("errCode":-510)"));

    restart();
    EXPECT_EQ(posView(), failed);
    restart();
    host->connectPrinter();  // As the operator does.
    EXPECT_EQ(posView(), failed);

    ASSERT_THAT(run(sale()), IsEmpty());
    EXPECT_EQ(infoLines().at(0), "1");
}

class LastDocumentOfAPx2100 : public LastDocument {};

INSTANTIATE_TEST_SUITE_P(, LastDocumentOfAPx2100, testing::Values(PrinterFamily::Px2100),
                         [](const auto&) { return "Px2100"; });

/// A marker that is not whole tells nothing that can be trusted, so the document under way is in doubt.
TEST_P(LastDocumentOfAPx2100, ADocumentInDoubtReadsItsOwnCodeAfterEveryStart)
{
    start();
    std::string marker;
    server().setObserver([&](const sim::EkasaRequest&) { marker = sandbox.read("pending.ini"); });
    ASSERT_THAT(run(sale()), IsEmpty());
    server().setObserver({});
    ASSERT_THAT(marker, HasSubstr("job="));
    marker.replace(marker.find("job=") + 4, 1, "#");  // Its checksum no longer holds.
    sandbox.write("pending.ini", marker);

    restart();
    EXPECT_THAT(screen.notices.take(), ElementsAre(HasSubstr("Overte")));
    const PosView settled = posView();
    EXPECT_EQ(settled.info.at(0), "-10001");
    EXPECT_THAT(settled.answer, StartsWith("-10001\r\nNONE\r\n"));
    EXPECT_THAT(settled.json, HasSubstr(R"("errCode":-10001)"));
    restart();
    EXPECT_THAT(screen.notices.take(), IsEmpty());
    EXPECT_EQ(posView(), settled);
}

/// A registered receipt whose CHDU record is still missing reads as whole as a completed one, and stays the last
/// document until the next, whatever the CHDU's last one is.
TEST_P(LastDocumentOfAPx2100, AReceiptThatWaitsForTheChduIsWholeAcrossStarts)
{
    start();
    std::string marker;
    screen.whileAsked = [&] { marker = marker.empty() ? sandbox.read("pending.ini") : marker; };
    printer().inject({.kind = PrinterFault::Refuse, .at = "W XO", .times = PrinterFault::kAlways});
    EXPECT_THAT(run(sale()), ElementsAre(-1015));
    sandbox.write("pending.ini", marker);
    const sim::EkasaRequest request = server().requests().at(0);

    restart();
    const PosView settled = posView();
    ASSERT_THAT(settled.info, testing::SizeIs(16));
    EXPECT_THAT(std::vector(settled.info.begin(), settled.info.begin() + 5),
                ElementsAre("1", request.id, request.okp, "25031400001", "00001"));
    EXPECT_THAT(settled.json, HasSubstr(R"("billType":"PD")"));
    EXPECT_EQ(settled.answer.substr(0, settled.answer.size() - 1), sandbox.read("info.txt"));
    restart();
    host->connectPrinter();  // The CHDU's last document is still the one before.
    EXPECT_EQ(posView(), settled);

    printer().clearFaults();
    host->connectPrinter();
    ASSERT_THAT(run(sale()), IsEmpty());
    EXPECT_THAT(journal(), ElementsAre("XO 1", "XO 2"));
    const std::vector<std::string> completed = infoLines();
    // The same sale completed at once: the figures, from the amounts to the rounding, are the same.
    EXPECT_EQ(std::vector(settled.info.begin() + 5, settled.info.begin() + 14),
              std::vector(completed.begin() + 5, completed.begin() + 14));
}

/// Whoever else could write what the POS reads could have it send a sale again, or take one for done.
TEST_P(LastDocument, NoFileOfTheTillIsOpenToOtherAccountsWhateverTheFileModeMask)
{
    namespace fs = std::filesystem;
    const mode_t mask = ::umask(0);
    const std::vector<short> errors = run(sale());
    ::umask(mask);
    ASSERT_THAT(errors, IsEmpty());
    ASSERT_TRUE(sandbox.exists("info.txt") && sandbox.exists("info.json"));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sandbox.folder())) {
        if (!entry.is_symlink()) {
            EXPECT_EQ(entry.status().permissions() & (fs::perms::group_write | fs::perms::others_write),
                      fs::perms::none)
                << entry.path();
        }
    }
    for (const char* name : {"info.txt", "info.json"})
        EXPECT_EQ(fs::status(sandbox.folder() / name).permissions(), fs::perms(0644)) << "The POS may read " << name;
}

/// The printer holds a sale that the record does not know of, as a kill leaves it once the printer has the sale and
/// before the record is written, with the marker removed after it: whatever the printer, every channel names that
/// sale, and the operator is told that it stands. A PX2100's is missing from the books, as the kill left them.
TEST_P(LastDocument, APrinterAheadOfTheRecordGivesThePosTheSaleThatStands)
{
    ASSERT_THAT(run(sale("1.00")), IsEmpty());
    const std::string before = sandbox.read("lastDocument.ini");
    ASSERT_THAT(run(sale()), IsEmpty());
    const PosView sold = posView();
    ASSERT_EQ(sold.info.at(0), "1");
    const std::string number = sold.info.at(3);
    if (GetParam() == PrinterFamily::Px2100)
        sales("DELETE FROM Receipt WHERE uniqueNumber = '" + number + "'");
    host.reset();
    std::filesystem::remove(sandbox.folder() / "pending.ini");
    sandbox.write("lastDocument.ini", before);
    screen.notices.take();

    start();
    EXPECT_EQ(posView(), sold);
    const std::string told = GetParam() == PrinterFamily::Px2100
                                 ? "Doklad platí (UID "_cp1250 + sold.info.at(1) + "), ale chýba v uzávierkach."_cp1250
                                 : "Tlačiareň ho prijala ako doklad "_cp1250 + number + ". Neposielajte znova.";
    EXPECT_THAT(screen.notices.take(), ElementsAre(AllOf(HasSubstr(number), HasSubstr(told))));
    restart();
    EXPECT_THAT(screen.notices.take(), IsEmpty());
    EXPECT_EQ(posView(), sold);
}

/// Without its record nothing tells whether the POS's last job failed after the printer's last document, so the POS
/// reads that it is in doubt, on every channel, and the operator why.
TEST_P(LastDocument, ALostRecordLeavesThePosInDoubtWhereThePrinterHoldsDocuments)
{
    ASSERT_THAT(run(sale()), IsEmpty());
    printer().setCondition(sim::PrinterCondition::Busy);
    EXPECT_THAT(run(sale()), ElementsAre(-510));
    printer().setCondition(sim::PrinterCondition::Ready);
    host.reset();
    std::filesystem::remove(sandbox.folder() / "lastDocument.ini");
    screen.notices.take();

    start();
    EXPECT_THAT(screen.notices.take(),
                ElementsAre(AllOf(HasSubstr("lastDocument.ini chýba"_cp1250), HasSubstr("-10001"))));
    const PosView doubt = posView();
    EXPECT_EQ(doubt.info.at(0), "-10001");
    EXPECT_THAT(doubt.answer, StartsWith("-10001\r\nNONE\r\n"));
    EXPECT_THAT(doubt.json, HasSubstr(R"("errCode":-10001)"));
    restart();
    EXPECT_EQ(posView(), doubt);
}

/// A record that the program did not write itself, or that is damaged, is left out and said; the document is then in
/// doubt on every channel, since the printer's last one may be a success before a job that failed.
TEST_P(LastDocument, ARecordThatIsNotTheTillsOwnIsNotTrusted)
{
    namespace fs = std::filesystem;
    ASSERT_THAT(run(sale()), IsEmpty());
    const std::vector<std::string> good = infoLines();
    printer().setCondition(sim::PrinterCondition::Busy);
    EXPECT_THAT(run(sale()), ElementsAre(-510));
    printer().setCondition(sim::PrinterCondition::Ready);
    const fs::path record = sandbox.folder() / "lastDocument.ini";
    const std::string text = sandbox.read("lastDocument.ini");

    const std::pair<const char*, std::function<void()>> spoilers[] = {
        {"damaged", [&] { sandbox.write("lastDocument.ini", replaceAll(text, "errCode=-510", "errCode=1")); }},
        {"cut short", [&] { sandbox.write("lastDocument.ini", text.substr(0, text.size() / 2)); }},
        {"writable by others",
         [&] {
             sandbox.write("lastDocument.ini", text);
             fs::permissions(record, fs::perms::others_write, fs::perm_options::add);
         }},
        {"a link",
         [&] {
             sandbox.write("elsewhere.ini", text);
             fs::remove(record);
             fs::create_symlink(sandbox.folder() / "elsewhere.ini", record);
         }},
    };
    // The printer's last document is the success before the failed job: no start may give the POS that one.
    for (const auto& [name, spoil] : spoilers) {
        host.reset();
        spoil();
        log.entries.take();
        screen.notices.take();
        start();
        EXPECT_THAT(log.entries.take(),
                    Contains(testing::Field(&Coded::text, AllOf(HasSubstr("Záznam posledného dokladu "_cp1250 +
                                                                          sandbox.path("lastDocument.ini")),
                                                                HasSubstr(". Program ho odstránil."_cp1250)))))
            << name;
        EXPECT_THAT(screen.notices.take(), Contains(AllOf(HasSubstr("lastDocument.ini"), HasSubstr("-10001")))) << name;
        EXPECT_EQ(infoLines().at(0), "-10001") << name;
        EXPECT_NE(infoLines().at(3), good.at(3)) << name;
        EXPECT_THAT(sandbox.read("info.json"), HasSubstr(R"("errCode":-10001)")) << name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(record))) << name;  // Written anew, and not through a link.
        EXPECT_EQ(sandbox.read("elsewhere.ini"), name == std::string("a link") ? text : "") << name;

        // Over TCP the POS asks at once, and reads what the files say: 16 lines and ETX, and the same JSON.
        const std::string info = sandbox.read("info.txt");
        const PosView view = posView();
        EXPECT_THAT(view.answer, StartsWith("-10001\r\nNONE\r\nNONE\r\n")) << name;
        EXPECT_EQ(view.answer, info.ends_with('\x03') ? info : info + '\x03') << name;
        EXPECT_EQ(view.summary, view.json) << name;
    }
}

}  // namespace
}  // namespace nolta::test
