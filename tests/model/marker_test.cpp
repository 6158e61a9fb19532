#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <gmock/gmock.h>
#include <unistd.h>

#include "foundation/base64.h"
#include "foundation/date_time.h"
#include "foundation/text.h"
#include "model/documents/pending_documents.h"
#include "model/till.h"
#include "support/sealed_marker.h"

// The crash marker is read at the start only as the till's own file. Whatever else lies in its place, the job that it
// may have told of is in doubt: never taken as new, never sent twice, and no other file is touched.

namespace nolta::test {
namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

class MarkedTill : public Till {
public:
    using Till::Till;

    /// Sells once, and keeps what a kill would leave while the server has the request: the marker, and the job file,
    /// which is put back. A copy of the job with its time, "victim.txt", is no job of the listener's.
    std::string leaveAnInterruptedSale()
    {
        std::string marker;
        server().setObserver([&](const sim::EkasaRequest&) {
            marker = sandbox.read("pending.ini");
            fs::create_hard_link(sandbox.folder() / "blocek.txt", sandbox.folder() / "kept");
            fs::copy_file(sandbox.folder() / "blocek.txt", sandbox.folder() / "victim.txt");
            fs::last_write_time(sandbox.folder() / "victim.txt", fs::last_write_time(sandbox.folder() / "blocek.txt"));
        });
        EXPECT_THAT(run(sale()), IsEmpty());
        server().setObserver({});
        fs::rename(sandbox.folder() / "kept", sandbox.folder() / "blocek.txt");
        screen.notices.take();
        return marker;
    }

    /// The record of the sale names the job file it was written for, which a start then takes for done; a job file
    /// written again since, as a POS that sends the sale again may, is not that file.
    void writeTheJobAgain()
    {
        const fs::path job = sandbox.folder() / "blocek.txt";
        fs::last_write_time(job, fs::last_write_time(job) + std::chrono::seconds(1));
    }

    /// eKasa registers the sale and the CHDU refuses its record, which the marker keeps until the CHDU takes it.
    /// Returns the marker, which is then removed.
    std::string leaveAnUnrecordedSale(const std::string& job = sale())
    {
        printer().inject({.kind = sim::PrinterFault::Refuse, .at = "W XO", .times = sim::PrinterFault::kAlways});
        EXPECT_THAT(run(job), ElementsAre(-1015));
        printer().clearFaults();
        const std::string marker = sandbox.read("pending.ini");
        EXPECT_THAT(marker, HasSubstr("[KEPT 25031400001]"));
        fs::remove(sandbox.folder() / "pending.ini");
        return marker;
    }

    /// Sells twice, and keeps what a kill leaves once the printer has the second sale and before the record and the
    /// books have it, the marker removed after it. Returns the second sale's record as the POS read it.
    std::vector<std::string> leaveASaleAheadOfTheRecord()
    {
        EXPECT_THAT(run(sale("1.00")), IsEmpty());
        const std::string before = sandbox.read("lastDocument.ini");
        EXPECT_THAT(run(sale()), IsEmpty());
        const std::vector<std::string> sold = infoLines();
        host.reset();
        sales("DELETE FROM Receipt WHERE uniqueNumber = '" + sold.at(3) + "'");
        sandbox.write("lastDocument.ini", before);
        screen.notices.take();
        return sold;
    }

    /// The marker with its job file named as another file.
    std::string namingTheVictim(std::string marker) const
    {
        const std::size_t at = marker.find("\nfile=") + 6;
        marker.replace(at, marker.find('\n', at) - at, base64Encode(sandbox.path("victim.txt")));
        return sealedMarker(marker);
    }

    std::vector<fs::path> setAside() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(sandbox.folder())) {
            if (entry.path().filename().string().starts_with("pending.ini.") && entry.path().extension() == ".rejected")
                files.push_back(entry.path());
        }
        return files;
    }
};

struct Planting {
    const char* name;
    const char* reason;  ///< As the operator reads it, in UTF-8.
    /// Puts something in the marker's place: `forged` is the till's marker as another would make it.
    std::function<void(const Sandbox& sandbox, const std::string& forged, const std::string& own)> plant;
};

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

const Planting kPlantings[] = {
    {"of another account", "patrí inému používateľovi",
     [](const Sandbox& sandbox, const std::string& forged, const std::string&) {
         sandbox.write("pending.ini", forged);
         ASSERT_EQ(::chown((sandbox.folder() / "pending.ini").c_str(), 65534, 65534), 0);
     }},
    {"a link to a sealed marker", "nie je obyčajný súbor",
     [](const Sandbox& sandbox, const std::string& forged, const std::string&) {
         sandbox.write("elsewhere.ini", forged);
         fs::create_symlink(sandbox.folder() / "elsewhere.ini", sandbox.folder() / "pending.ini");
     }},
    {"a second name of a sealed marker", "nie je obyčajný súbor",
     [](const Sandbox& sandbox, const std::string& forged, const std::string&) {
         sandbox.write("elsewhere.ini", forged);
         fs::create_hard_link(sandbox.folder() / "elsewhere.ini", sandbox.folder() / "pending.ini");
     }},
    {"writable by others", "môžu doň zapisovať aj iní používatelia",
     [](const Sandbox& sandbox, const std::string& forged, const std::string&) {
         sandbox.write("pending.ini", forged);
         fs::permissions(sandbox.folder() / "pending.ini", fs::perms::others_write, fs::perm_options::add);
     }},
    {"emptied", "je poškodený",
     [](const Sandbox& sandbox, const std::string&, const std::string&) { sandbox.write("pending.ini", ""); }},
    {"zero-filled", "je poškodený",
     [](const Sandbox& sandbox, const std::string&, const std::string& own) {
         sandbox.write("pending.ini", std::string(own.size(), '\0'));
     }},
    {"cut in its first bytes", "je poškodený",
     [](const Sandbox& sandbox, const std::string&, const std::string& own) {
         sandbox.write("pending.ini", own.substr(12));
     }},
    {"random bytes", "je poškodený",
     [](const Sandbox& sandbox, const std::string&, const std::string& own) {
         std::mt19937 random(17);
         std::string bytes(own.size(), ' ');
         for (char& byte : bytes)
             byte = static_cast<char>(random());
         sandbox.write("pending.ini", bytes);
     }},
    {"one byte changed", "je poškodený",
     [](const Sandbox& sandbox, const std::string&, std::string own) {
         own[own.find("number=") + 7] ^= 1;
         sandbox.write("pending.ini", own);
     }},
    {"without a checksum", "je poškodený",
     [](const Sandbox& sandbox, const std::string&, const std::string& own) {
         sandbox.write("pending.ini", own.substr(own.find('\n') + 1));
     }},
    {"too large", "je väčší, než môže byť",
     [](const Sandbox& sandbox, const std::string& forged, const std::string&) {
         sandbox.write(
             "pending.ini",
             sealedMarker(forged + "\n[PAD]\npad=" + std::string(qm3100::bll::PendingDocuments::kMostBytes, 'x')));
     }},
};

/// Whoever may write in the folder can make each name that the marker's next content would take, in advance. The sale
/// is then refused before anything leaves, and nothing goes into the files that were there.
TEST(Marker, ThatCannotBeWrittenIntoAFileOfItsOwnRefusesTheSaleBeforeItLeaves)
{
    MarkedTill till;
    till.start();
    std::vector<fs::path> planted;
    for (int i = 1; i <= 5000; ++i) {
        planted.push_back(till.sandbox.folder() /
                          (".pending.ini." + std::to_string(::getpid()) + "-" + std::to_string(i) + ".tmp"));
        std::ofstream(planted.back()) << "planted";
    }
    EXPECT_THAT(till.run(sale()), ElementsAre(-1104));
    EXPECT_THAT(till.lastError, AllOf(HasSubstr("Záznam rozpracovaných dokladov " + till.sandbox.path("pending.ini") +
                                                " sa nedá zapísať: všetky dočasné názvy"),
                                      HasSubstr("do súboru, ktorý program sám nevytvoril, nič nezapíše.")));
    EXPECT_THAT(till.server().requests(), IsEmpty());
    EXPECT_TRUE(std::ranges::all_of(planted, [](const fs::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {}) == "planted";
    }));

    for (const fs::path& file : planted)
        fs::remove(file);
    till.host->connectPrinter();
    EXPECT_THAT(till.run(sale()), IsEmpty());
    EXPECT_THAT(till.server().requests(), SizeIs(1));
}

TEST(Marker, ThatIsNotTheTillsOwnIsSetAsideAndItsJobIsInDoubt)
{
    for (const Planting& planting : kPlantings) {
        SCOPED_TRACE(planting.name);
        MarkedTill till;
        const std::string own = till.leaveAnInterruptedSale();
        till.writeTheJobAgain();
        planting.plant(till.sandbox, till.namingTheVictim(own), own);
        const std::string planted = readFile(till.sandbox.folder() / "pending.ini");

        till.restart();
        EXPECT_THAT(till.screen.notices.take(),
                    ElementsAre(AllOf(HasSubstr("pending.ini "_cp1250 + utf8ToCp1250(planting.reason)),
                                      HasSubstr("Program sa skončil počas spracovania dokladu.\r\nOverte"_cp1250))));
        EXPECT_EQ(till.infoLines().at(0), "-10001");
        EXPECT_TRUE(till.sandbox.exists("victim.txt"));
        EXPECT_TRUE(till.sandbox.exists("blocek.err") && !till.sandbox.exists("blocek.txt"));
        const std::vector<fs::path> setAside = till.setAside();
        EXPECT_THAT(setAside, SizeIs(1));
        const std::string aside = setAside.empty() ? "" : readFile(setAside[0]);
        EXPECT_EQ(aside, planted);
        // Under the code that the POS reads.
        EXPECT_THAT(till.log.entries.all(), testing::Contains(testing::FieldsAre(-10001, HasSubstr("pending.ini"))));

        EXPECT_THAT(till.run(sale("1.00")), IsEmpty());  // Nothing was sent twice.
        EXPECT_THAT(till.server().requests(), SizeIs(2));
        EXPECT_THAT(till.journal(), ElementsAre("XO 1", "XO 2"));
        EXPECT_EQ(setAside.empty() ? "" : readFile(setAside[0]), planted);
    }
}

/// After a start that settled the first sale from the message store, the next sale takes the next number, and the
/// stored answer sufficed: nothing of the first was sent again.
void expectTheNextSaleToTakeTheNextNumber(Till& till)
{
    EXPECT_THAT(till.run(sale("1.00")), IsEmpty());
    EXPECT_THAT(till.journal(), ElementsAre("XO 1", "XO 2"));
    const std::vector<sim::EkasaRequest> requests = till.server().requests();
    ASSERT_THAT(requests, SizeIs(2));
    EXPECT_EQ(requests[1].data.at("ReceiptNumber"), "2");
}

/// Whatever lies in the marker's place at the next start, the message store tells of the sale that the CHDU lacks,
/// which it records before any other takes its number.
TEST(Marker, ThatIsSetAsideLeavesNoNumberThatEKasaHoldsToTheNextSale)
{
    for (const Planting& planting : kPlantings) {
        SCOPED_TRACE(planting.name);
        MarkedTill till;
        const std::string own = till.leaveAnUnrecordedSale();
        planting.plant(till.sandbox, sealedMarker(own), own);
        const std::string uid = till.server().requests().at(0).id;

        till.restart();
        EXPECT_THAT(till.screen.notices.take(),
                    ElementsAre(HasSubstr("pending.ini "_cp1250 + utf8ToCp1250(planting.reason)),
                                HasSubstr("Doklad platí (UID "_cp1250 + uid + "), ale chýba v uzávierkach."_cp1250)));
        EXPECT_THAT(till.journal(), ElementsAre("XO 1"));
        const std::vector<std::string> info = till.infoLines();  // The POS reads the sale that stands.
        ASSERT_THAT(info, SizeIs(testing::Ge(4u)));
        EXPECT_EQ(std::tie(info[0], info[1], info[3]), std::tie("1", uid, "25031400001"));
        till.restart();
        EXPECT_EQ(till.infoLines(), info);
        expectTheNextSaleToTakeTheNextNumber(till);
    }
}

/// The server refused the first sale, whose number the second then took: the store keeps a sending of each under that
/// number, and the second's, which came later, settles it.
TEST(Marker, ThatIsSetAsideLeavesTheNumberToTheLatestDocumentThatTookIt)
{
    MarkedTill till;
    till.server().setFaultAt(1, sim::EkasaFault::reject(-12));
    EXPECT_THAT(till.run(sale("7.00")), testing::Contains(-12));
    till.leaveAnUnrecordedSale();
    till.sandbox.write("pending.ini", "");
    ASSERT_TRUE(till.sandbox.exists("XML/202503/REQ2025031400001_2.xml"));

    till.restart();
    EXPECT_THAT(till.run(sale("1.00")), IsEmpty());
    const std::vector<sim::EkasaRequest> requests = till.server().requests();
    ASSERT_THAT(requests, SizeIs(3));  // Nothing was sent again: the kept answer sufficed.
    EXPECT_EQ(requests[2].data.at("ReceiptNumber"), "2");
    EXPECT_THAT(till.journal(), ElementsAre("XE 0", "XO 1", "XO 2"));
    const auto records = till.chdu().records("XO");
    ASSERT_THAT(records, SizeIs(2));
    EXPECT_THAT(records[0].data, HasSubstr(requests[1].okp));
}

/// Where nothing on the disk tells whether eKasa holds the number that the next receipt would take, receipts wait,
/// also after a restart, until the operator has looked and connects the printer again.
TEST(Marker, ThatIsSetAsideHoldsTheNextSaleUntilTheOperatorConnectsThePrinterWhereTheStoreCannotTell)
{
    struct Case {
        const char* name;
        const char* storeXml;
        const char* cause;  ///< In UTF-8.
        std::function<void(const Sandbox& sandbox)> prepare;
    };
    const Case cases[] = {
        {"without a message store", "0", "záznamy správ eKasa sa neukladajú", [](const Sandbox&) {}},
        {"with a request that others may write", "1", "REQ2025031400001.xml v záznamoch správ eKasa nie je vlastný",
         [](const Sandbox& sandbox) {
             fs::permissions(sandbox.folder() / "XML" / "202503" / "REQ2025031400001.xml", fs::perms::others_write,
                             fs::perm_options::add);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkedTill till({.settings = {{"GENERAL", {{"storeXml", c.storeXml}}}}});
        till.leaveAnUnrecordedSale();
        till.sandbox.write("pending.ini", "");
        c.prepare(till.sandbox);

        till.restart();
        const std::string held = "Overte v eKase posledný doklad a potom znova pripojte tlačiareň."_cp1250;
        EXPECT_THAT(till.screen.notices.take(),
                    ElementsAre(HasSubstr("pending.ini"), AllOf(HasSubstr(utf8ToCp1250(c.cause)), HasSubstr(held))));
        EXPECT_THAT(till.run(sale("1.00")), ElementsAre(-1015));
        EXPECT_THAT(till.lastError, HasSubstr(c.cause));
        till.restart();
        till.screen.notices.take();
        EXPECT_THAT(till.run(sale("1.00")), ElementsAre(-1015));
        EXPECT_THAT(till.server().requests(), SizeIs(1));

        till.host->connectPrinter();  // As the POS's 0xFF05 has it, or a printer that comes back.
        EXPECT_THAT(till.run(sale("1.00")), ElementsAre(-1015));
        EXPECT_THAT(till.lastError, HasSubstr("Ďalší doklad by dostal číslo 25031400001."));
        till.host->releaseCheckedNumbers("25031400002");  // Not the number that the next receipt would take.
        till.host->connectPrinter();
        EXPECT_THAT(till.run(sale("1.00")), ElementsAre(-1015));
        EXPECT_THAT(till.server().requests(), SizeIs(1));

        till.log.entries.take();
        till.host->releaseCheckedNumbers("25031400001");
        EXPECT_THAT(till.log.entries.take(),
                    ElementsAre(testing::FieldsAre(0,
                                                   "Obsluha overila v eKase, že doklad 25031400001 neeviduje. "
                                                   "Doklady znova dostávajú čísla."_cp1250)));
        EXPECT_THAT(till.run(sale("2.00")), IsEmpty());
        EXPECT_THAT(till.server().requests(), SizeIs(2));
        EXPECT_THAT(till.journal(), ElementsAre("XO 1"));
    }
}

/// Without windows, the operator's word is a file "checked" that holds the number. Only the till's own file counts; one
/// that does not is removed and said not to count, and the hold stays. An editor's byte-order mark, a final line end
/// and a group that is the account's own keep no file from counting.
TEST(Marker, ThatIsSetAsideIsLiftedOnlyByACheckedFileOfTheTillsOwnAndAnotherIsSaidNotToCount)
{
    MarkedTill till({.settings = {{"GENERAL", {{"storeXml", "0"}}}}});
    till.leaveAnUnrecordedSale();
    till.sandbox.write("pending.ini", "");
    till.restart();
    const std::string number = "25031400001";
    const fs::path checked = till.sandbox.folder() / "checked";
    const auto write = [&](const std::string& text) { till.sandbox.write("checked", text); };
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* why;  ///< In UTF-8.
    };
    const Case refused[] = {
        {"another account's",
         [&] {
             write(number);
             ASSERT_EQ(::chown(checked.c_str(), 65534, 65534), 0);
         },
         "patrí účtu nobody (uid 65534), a nie účtu programu"},
        {"a link",
         [&] {
             till.sandbox.write("elsewhere", number);
             fs::create_symlink(till.sandbox.folder() / "elsewhere", checked);
         },
         "je symbolický odkaz"},
        {"a hard link",
         [&] {
             till.sandbox.write("copy", number);
             fs::create_hard_link(till.sandbox.folder() / "copy", checked);
         },
         "má aj iný názov (pevný odkaz; názvov má 2)"},
        {"written by all",
         [&] {
             write(number);
             fs::permissions(checked, fs::perms(0666));
         },
         "môžu meniť všetky účty (práva 0666)"},
        {"too long", [&] { write(number + std::string(60, ' ') + "\n"); }, "má viac ako 64 bajtov"},
    };
    for (const Case& each : refused) {
        SCOPED_TRACE(each.what);
        till.screen.notices.take();
        each.plant();
        till.host->takeCheckedFile();
        EXPECT_FALSE(fs::exists(fs::symlink_status(checked)));
        EXPECT_THAT(
            till.screen.notices.take(),
            ElementsAre(AllOf(HasSubstr("Súbor "_cp1250 + till.sandbox.path("checked") + " " + utf8ToCp1250(each.why) +
                                        ", a tak sa neráta ako overenie v eKase."_cp1250),
                              HasSubstr("Program ho odstránil."_cp1250))));
        till.host->connectPrinter();  // As the POS's 0xFF05 has it, or a printer that comes back.
        EXPECT_THAT(till.run(sale("1.00")), ElementsAre(-1015));
    }
    EXPECT_EQ(till.sandbox.read("elsewhere") + till.sandbox.read("copy"), number + number);

    // What the till cannot remove, such as a folder, is said once, and counts no more.
    fs::create_directory(checked);
    till.host->takeCheckedFile();
    till.host->takeCheckedFile();
    EXPECT_THAT(till.screen.notices.take(),
                ElementsAre(AllOf(HasSubstr("Súbor "_cp1250 + till.sandbox.path("checked") +
                                            " je priečinok, a tak sa neráta ako overenie v eKase."_cp1250),
                                  HasSubstr("Program ho nevie odstrániť."_cp1250))));
    till.host->connectPrinter();
    EXPECT_THAT(till.run(sale("1.00")), ElementsAre(-1015));
    fs::remove(checked);

    write("\xEF\xBB\xBF" + number + "\r\n");
    fs::permissions(checked, fs::perms(0664));  // Of a group that is the account's own.
    till.host->takeCheckedFile();
    till.runUntilIdle();
    EXPECT_FALSE(fs::exists(checked));
    ASSERT_THAT(till.screen.notices.take(), ElementsAre("Doklady sa vydávajú."_cp1250));
    EXPECT_THAT(till.run(sale("2.00")), IsEmpty());
    EXPECT_THAT(till.server().requests(), SizeIs(2));
}

/// A marker that is gone, removed by hand or by another program, tells of nothing: the message store still tells of
/// the sale that the CHDU lacks, at every start. The POS reads that sale's record, also after a further start.
TEST(Marker, ThatIsGoneLeavesNoNumberThatEKasaHoldsToTheNextSaleAndThePosReadsTheSaleThatStands)
{
    MarkedTill till;
    till.leaveAnUnrecordedSale();
    const sim::EkasaRequest registered = till.server().requests().at(0);

    till.restart();
    EXPECT_THAT(till.screen.notices.take(), ElementsAre(HasSubstr("Doklad platí (UID "_cp1250 + registered.id +
                                                                  "), ale chýba v uzávierkach."_cp1250)));
    EXPECT_THAT(till.journal(), ElementsAre("XO 1"));
    const std::vector<std::string> info = till.infoLines();
    ASSERT_THAT(info, SizeIs(testing::Ge(8u)));
    EXPECT_EQ(info[0], "1");
    EXPECT_EQ(info[1], registered.id);
    EXPECT_EQ(info[2], registered.okp);
    EXPECT_EQ(info[3], "25031400001");
    EXPECT_THAT(std::vector(info.begin() + 5, info.begin() + 8), testing::Contains("12.30"));  // As the request has it.
    till.restart();
    EXPECT_THAT(till.screen.notices.take(), IsEmpty());
    EXPECT_EQ(till.infoLines(), info);

    expectTheNextSaleToTakeTheNextNumber(till);
}

/// Folders of later months, left by a clock that once ran ahead or restored by hand, hide nothing of the months that
/// the CHDU's numbers name.
TEST(Marker, ThatIsGoneLeavesNoNumberThatEKasaHoldsWhateverLaterMonthsTheStoreHolds)
{
    MarkedTill till;
    till.leaveAnUnrecordedSale();
    for (const char* month : {"202612", "202701"})
        till.sandbox.write(std::string("XML/") + month + "/xmlLog.txt", "");

    till.restart();
    EXPECT_THAT(till.screen.notices.take(), ElementsAre(HasSubstr("Doklad platí (UID "_cp1250)));
    expectTheNextSaleToTakeTheNextNumber(till);
}

/// The POS reads the figures of the stored request, each item at the rate that eKasa registered it with.
TEST(Marker, ThatIsGoneLeavesTheSaleSettledFromTheStoreWithItsOwnRates)
{
    MarkedTill till;
    till.leaveAnUnrecordedSale(receipt(
        item("Chlieb", "1NNN", "10.00") + item("Mlieko", "2NNN", "5.00") + item("Kniha", "GNNN", "2.00"), "17.00"));

    till.restart();
    const std::vector<std::string> info = till.infoLines();
    ASSERT_THAT(info, SizeIs(16));
    // 23 % of 10.00, 19 % of 5.00 and 5 % of 2.00 are in them; info.txt has room for the first two levels' tax.
    EXPECT_THAT(std::vector(info.begin() + 5, info.begin() + 8), ElementsAre("10.00", "5.00", "0.00"));
    EXPECT_THAT(std::vector(info.begin() + 10, info.begin() + 12), ElementsAre("1.87", "0.80"));
    const std::string json = till.sandbox.read("info.json");
    EXPECT_THAT(json, AllOf(HasSubstr(R"({"amount":"10.00","tax":"1.87","vatBase":"8.13","vatRate":23})"),
                            HasSubstr(R"({"amount":"5.00","tax":"0.80","vatBase":"4.20","vatRate":19})"),
                            HasSubstr(R"({"amount":"2.00","tax":"0.10","vatBase":"1.90","vatRate":5})"),
                            HasSubstr(R"("billAmount":"17.00")")));
}

/// What a waiting job file outlived, as a kill in the exchange leaves it once eKasa has registered the sale: the
/// marker removed, or set aside by an earlier start that ended before it put the job aside.
const std::pair<const char*, std::function<void(const Sandbox&)>> kOutlivedMarkers[] = {
    {"removed", [](const Sandbox&) {}},
    {"set aside by an earlier start",
     [](const Sandbox& sandbox) {
         sandbox.write("pending.ini", sealedMarker("[SET ASIDE]\nfile=" + base64Encode("pending.ini.x.rejected") +
                                                   "\nreason=" + base64Encode("je poškodený"_cp1250) + "\n"));
     }},
};

/// The job file that registers what eKasa holds of the sale that the store settles is that sale's: it is printed and
/// booked from it once, and is done, never a new sale under the next number.
TEST(Marker, AJobFileThatOutlivesItsMarkerIsTheSaleThatTheStoreSettles)
{
    for (const auto& [fate, leave] : kOutlivedMarkers) {
        SCOPED_TRACE(fate);
        MarkedTill till;
        till.leaveAnUnrecordedSale();
        leave(till.sandbox);
        till.sandbox.write("blocek.txt", sale());
        const std::string uid = till.server().requests().at(0).id;

        till.restart();
        EXPECT_THAT(till.screen.notices.take(),
                    testing::Contains(
                        AllOf(HasSubstr("dokladu 25031400001"),
                              HasSubstr("Doklad platí (UID "_cp1250 + uid + ") a bol doplnený do uzávierok."_cp1250))));
        EXPECT_FALSE(till.sandbox.exists("blocek.txt") || till.sandbox.exists("blocek.err"));
        ASSERT_THAT(till.infoLines(), SizeIs(16));
        EXPECT_EQ(std::tie(till.infoLines()[0], till.infoLines()[3]), std::tuple("1", "25031400001"));
        EXPECT_THAT(till.sales("SELECT uniqueNumber, uid FROM Receipt"), ElementsAre("25031400001|" + uid));
        EXPECT_THAT(till.server().requests(), SizeIs(1));  // Its kept answer sufficed.
        expectTheNextSaleToTakeTheNextNumber(till);
    }
}

/// A start that could not ask the CHDU has settled nothing: the job that outlived its marker is held against what the
/// store tells before it takes a number, and is the sale that eKasa holds.
TEST(Marker, AJobThatOutlivesItsMarkerIsTheSaleThatTheStoreSettlesAlsoAfterAStartWithoutThePrinter)
{
    MarkedTill till({.settings = {{"PRINTER", {{"tcpConTime", "500"}}}}});
    till.leaveAnUnrecordedSale();
    const std::string uid = till.server().requests().at(0).id;
    till.host.reset();
    till.printer().switchOff();
    till.start();
    till.takeErrors();
    till.printer().switchOn();
    till.host->connectPrinter();

    EXPECT_THAT(till.run(sale()), IsEmpty());
    EXPECT_THAT(till.screen.notices.take(), testing::Contains(HasSubstr("Doklad platí (UID "_cp1250 + uid +
                                                                        ") a bol doplnený do uzávierok."_cp1250)));
    EXPECT_EQ(std::tie(till.infoLines().at(0), till.infoLines().at(3)), std::tuple("1", "25031400001"));
    EXPECT_THAT(till.sales("SELECT uniqueNumber, uid FROM Receipt"), ElementsAre("25031400001|" + uid));
    EXPECT_THAT(till.server().requests(), SizeIs(1));
    expectTheNextSaleToTakeTheNextNumber(till);
}

/// As a start that could not ask the CHDU leaves it: the job is held against the CHDU's last receipt before it takes
/// a number.
TEST(Marker, AJobFileThatOutlivesItsMarkerIsTheSaleThatTheChduHoldsAlsoAfterAStartWithoutThePrinter)
{
    MarkedTill till({.settings = {{"PRINTER", {{"tcpConTime", "500"}}}}});
    const std::vector<std::string> sold = till.leaveASaleAheadOfTheRecord();
    till.printer().switchOff();
    till.start();
    till.takeErrors();
    till.printer().switchOn();
    till.host->connectPrinter();
    till.screen.notices.take();

    EXPECT_THAT(till.run(sale()), IsEmpty());
    EXPECT_THAT(till.screen.notices.take(),
                ElementsAre(AllOf(HasSubstr("dokladu 25031400002"), HasSubstr("a bol doplnený do uzávierok."_cp1250))));
    EXPECT_EQ(till.infoLines(), sold);
    EXPECT_THAT(till.sales("SELECT uniqueNumber FROM Receipt"), ElementsAre("25031400001", "25031400002"));
    EXPECT_THAT(till.server().requests(), SizeIs(2));
}

/// A PX3100 keeps nothing by which a job could be told for the document that it took: the job that outlived its
/// marker may be that document's, so it is in doubt, never printed again, and a later start says the same.
TEST(Marker, AJobFileThatOutlivesItsMarkerAtAPx3100AheadOfTheRecordIsInDoubt)
{
    MarkedTill till({.printer = sim::PrinterFamily::Px3100});
    const std::string number = till.leaveASaleAheadOfTheRecord().at(3);
    till.sandbox.write("blocek.txt", sale());

    till.start();
    EXPECT_THAT(till.screen.notices.take(),
                ElementsAre(AllOf(HasSubstr("Tlačiareň ho prijala ako doklad "_cp1250 + number),
                                  HasSubstr("blocek.txt sa odložil ako chybný"_cp1250))));
    EXPECT_TRUE(till.sandbox.exists("blocek.err"));
    EXPECT_EQ(till.infoLines().at(0), "-10001");
    EXPECT_THAT(dynamic_cast<sim::Px3100&>(till.printer()).documents(), SizeIs(2));
    till.restart();
    EXPECT_THAT(till.screen.notices.take(), IsEmpty());
    EXPECT_EQ(till.infoLines().at(0), "-10001");
}

/// The request of the job that a lost marker may have kept is gone from the store too: nothing on the disk tells
/// whether eKasa holds the number that the job would have taken, across starts, until the operator has checked.
TEST(Marker, ThatIsSetAsideWithAJobThatTheStoreKnowsNothingOfHoldsTheNumbers)
{
    MarkedTill till;
    till.leaveAnUnrecordedSale();
    for (const char* name : {"REQ2025031400001.xml", "RESP2025031400001.xml"})
        fs::remove(till.sandbox.folder() / "XML" / "202503" / name);
    till.sandbox.write("pending.ini", "");
    till.sandbox.write("blocek.txt", sale());

    till.restart();
    EXPECT_THAT(till.screen.notices.take(),
                ElementsAre(HasSubstr("pending.ini"),
                            AllOf(HasSubstr("blocek.txt, o ktorej záznamy správ eKasa nič nevedia"_cp1250),
                                  HasSubstr("Ďalší doklad by dostal číslo 25031400001."_cp1250))));
    EXPECT_TRUE(till.sandbox.exists("blocek.err"));
    EXPECT_EQ(till.infoLines().at(0), "-10001");
    EXPECT_THAT(till.run(sale("1.00")), ElementsAre(-1015));
    till.restart();
    EXPECT_THAT(till.run(sale("1.00")), ElementsAre(-1015));
    EXPECT_THAT(till.server().requests(), SizeIs(1));
    till.host->releaseCheckedNumbers("25031400001");
    EXPECT_THAT(till.run(sale("2.00")), IsEmpty());
    EXPECT_THAT(till.server().requests(), SizeIs(2));
}

/// The CHDU holds the sale, and neither the record, the books nor the marker do, as a kill leaves it once the CHDU
/// has the record and the marker is removed after it: its job file is that sale's, and is printed from it and booked.
TEST(Marker, AJobFileThatOutlivesItsMarkerIsTheSaleThatTheChduHolds)
{
    MarkedTill till;
    const std::vector<std::string> sold = till.leaveASaleAheadOfTheRecord();
    till.sandbox.write("blocek.txt", sale());
    till.takePaper();

    till.start();
    EXPECT_THAT(till.screen.notices.take(),
                ElementsAre(AllOf(HasSubstr("dokladu 25031400002"),
                                  HasSubstr("a bol doplnený do uzávierok. Bol vytlačený."_cp1250))));
    EXPECT_FALSE(till.sandbox.exists("blocek.txt") || till.sandbox.exists("blocek.err"));
    EXPECT_EQ(till.infoLines(), sold);
    EXPECT_THAT(till.sales("SELECT uniqueNumber FROM Receipt"), ElementsAre("25031400001", "25031400002"));
    EXPECT_EQ(till.takePaper(), "");
    EXPECT_THAT(till.server().requests(), SizeIs(2));
    EXPECT_THAT(till.run(sale("3.00")), IsEmpty());
    EXPECT_THAT(till.journal(), ElementsAre("XO 1", "XO 2", "XO 3"));
}

/// eKasa refused the sale, and the store holds that refusal of its very request: its number is free, and a start sends
/// nothing and says nothing of it.
TEST(Marker, ASaleThatEKasaRefusedIsSettledAndNotSentAgainAtTheNextStart)
{
    Till till;
    till.server().setFaultAt(1, sim::EkasaFault::reject(-12));
    EXPECT_THAT(till.run(sale("7.00")), testing::Contains(-12));
    till.screen.notices.take();

    till.restart();
    EXPECT_THAT(till.screen.notices.take(), IsEmpty());
    EXPECT_THAT(till.server().requests(), SizeIs(1));
    EXPECT_THAT(till.run(sale("1.00")), IsEmpty());
    const std::vector<sim::EkasaRequest> requests = till.server().requests();
    ASSERT_THAT(requests, SizeIs(2));
    EXPECT_EQ(requests[1].data.at("ReceiptNumber"), "1");
}

/// Only the answer tells that a request of that number left: nothing on the disk tells whether eKasa holds it, and
/// the operator has to find out.
TEST(Marker, ThatIsGoneWithTheStoredRequestHoldsTheNumbersUntilTheOperatorHasChecked)
{
    MarkedTill till;
    till.leaveAnUnrecordedSale();
    fs::remove(till.sandbox.folder() / "XML" / "202503" / "REQ2025031400001.xml");

    till.restart();
    EXPECT_THAT(till.screen.notices.take(),
                ElementsAre(AllOf(HasSubstr("REQ2025031400001.xml v záznamoch správ eKasa chýba"_cp1250),
                                  HasSubstr("Ďalší doklad by dostal číslo 25031400001."_cp1250))));
    EXPECT_THAT(till.run(sale("1.00")), ElementsAre(-1015));
    till.restart();
    till.screen.notices.take();
    EXPECT_THAT(till.run(sale("1.00")), ElementsAre(-1015));
    EXPECT_THAT(till.server().requests(), SizeIs(1));
}

/// No later start would know it for the job under way, so the operator is told to take it away.
TEST(Marker, ThatIsNotTheTillsOwnNamesTheJobThatCannotBePutAside)
{
    MarkedTill till;
    till.leaveAnInterruptedSale();
    till.writeTheJobAgain();
    till.sandbox.write("pending.ini", "");
    fs::create_directories(till.sandbox.folder() / "blocek.err" / "full");  // No file can be renamed over it.

    till.restart();
    EXPECT_THAT(till.screen.notices.take(),
                ElementsAre(HasSubstr("blocek.txt sa nedá odložiť. Odstráňte ho ručne."_cp1250)));
    EXPECT_EQ(till.infoLines().at(0), "-10001");
    EXPECT_TRUE(till.sandbox.exists("blocek.txt"));
}

TEST(Marker, OfTheTillItselfPutsAsideNoFileButTheListenersJob)
{
    MarkedTill till;
    const std::string own = till.leaveAnInterruptedSale();
    fs::remove(till.sandbox.folder() / "blocek.txt");
    till.sandbox.write("pending.ini", till.namingTheVictim(own));

    till.restart();  // The CHDU holds the sale, which stands.
    EXPECT_THAT(till.screen.notices.take(), ElementsAre(HasSubstr("25031400001.\r\nDoklad platí (UID "_cp1250)));
    EXPECT_EQ(till.infoLines().at(0), "1");
    EXPECT_TRUE(till.sandbox.exists("victim.txt"));
    EXPECT_FALSE(till.sandbox.exists("pending.ini"));
    EXPECT_THAT(till.setAside(), IsEmpty());
}

/// The log files a sale that the start finds standing under what the POS reads of it, not as a failure, whichever
/// witness tells of it: the marker, or the message store in its place.
TEST(Marker, ASaleThatTheStartFindsStandingIsLoggedAsOne)
{
    const std::pair<const char*, std::function<void(MarkedTill&)>> roads[] = {
        {"the marker", [](MarkedTill& till) { till.sandbox.write("pending.ini", till.leaveAnInterruptedSale()); }},
        {"the message store", [](MarkedTill& till) { till.leaveAnUnrecordedSale(); }},
    };
    for (const auto& [witness, leave] : roads) {
        SCOPED_TRACE(witness);
        MarkedTill till;
        leave(till);
        till.log.entries.take();
        till.restart();
        EXPECT_EQ(till.infoLines().at(0), "1");
        const std::vector<Coded> entries = till.log.entries.all();
        EXPECT_THAT(entries, testing::Contains(testing::FieldsAre(1, HasSubstr("Doklad platí"_cp1250))));
        EXPECT_THAT(entries, testing::Not(testing::Contains(testing::FieldsAre(-999, HasSubstr("25031400001")))));
    }
}

/// A kept section names its document three times: in its section, its number and its request. One that disagrees is
/// not acted on, and is cleared; the sale that it kept is then missing from the books, which the start names.
TEST(Marker, AKeptSectionOfAnotherNumberThanItsRequestIsCleared)
{
    const std::pair<std::string, std::string> renamings[] = {
        {"[KEPT 25031400001]\n", "[KEPT 25031400007]\n"},
        {"number=25031400001\n", "number=25031400007\n"},
    };
    for (const auto& [from, to] : renamings) {
        SCOPED_TRACE(to);
        Till till;
        till.sandbox.write("Sales", "a file in the folder's place");
        EXPECT_THAT(till.run(sale()), IsEmpty());
        std::string marker = till.sandbox.read("pending.ini");
        ASSERT_NE(marker.find(from), std::string::npos);
        marker.replace(marker.find(from), from.size(), to);
        till.sandbox.write("pending.ini", sealedMarker(marker));
        fs::remove(till.sandbox.folder() / "Sales");
        till.screen.notices.take();

        till.restart();
        EXPECT_THAT(till.markerSections(), ElementsAre("BOOKS"));
        EXPECT_THAT(till.screen.notices.take(),
                    ElementsAre(HasSubstr("Doklad 25031400001 platí, ale chýba v uzávierkach."_cp1250)));
        EXPECT_THAT(till.run(sale("1.00")), IsEmpty());
        EXPECT_THAT(till.screen.notices.take(), IsEmpty());
        EXPECT_THAT(till.sales("SELECT uniqueNumber FROM Receipt"), ElementsAre("25031400002"));
        EXPECT_THAT(till.log.entries.all(),
                    testing::Contains(testing::FieldsAre(-999, HasSubstr("záznamu rozpracovaných dokladov"_cp1250))));
    }
}

/// A kept UID is of no document under way, and is written only to the document that its section names.
TEST(Marker, KeepsAUidForTheDocumentThatItsSectionNames)
{
    using qm3100::bll::PendingDocuments;
    const Sandbox sandbox;
    const std::string path = sandbox.path("pending.ini");
    PendingDocuments(path).keepIdentifier({"25031400001", "O-1", parseDateTime("2025-03-14T10:00:00")});

    const PendingDocuments atTheNextStart(path);
    EXPECT_THAT(atTheNextStart.interrupted(), IsEmpty());
    ASSERT_THAT(atTheNextStart.keptIdentifiers(), SizeIs(1));
    const auto kept = atTheNextStart.keptIdentifiers()[0];
    EXPECT_EQ(std::tie(kept.number, kept.uid, kept.registeredAt.tm_hour), std::tuple("25031400001", "O-1", 10));

    std::string marker = sandbox.read("pending.ini");
    marker.replace(marker.find("[UID 25031400001]"), 17, "[UID 25031400007]");
    sandbox.write("pending.ini", sealedMarker(marker));
    EXPECT_THAT(PendingDocuments(path).keptIdentifiers(), IsEmpty());
}

TEST(Marker, NeverGrowsBeyondWhatAStartWouldRead)
{
    using qm3100::bll::PendingDocuments;
    const Sandbox sandbox;
    PendingDocuments marker(sandbox.path("pending.ini"));
    marker.begin(qm3100::dal::BufferBillLoader(sale()), "25031400001", "");
    // In base64, three quarters of the bound fill it.
    const qm3100::dal::BufferBillLoader large(std::string(PendingDocuments::kMostBytes / 4 * 3, 'x'));
    EXPECT_THROW(marker.begin(large, "25031400002", ""), qm3100::dal::Streams::Error);

    const PendingDocuments atTheNextStart(sandbox.path("pending.ini"));
    EXPECT_FALSE(atTheNextStart.rejected());
    ASSERT_THAT(atTheNextStart.interrupted(), SizeIs(1));
    EXPECT_EQ(atTheNextStart.interrupted()[0].number, "25031400001");
}

TEST(Marker, AKeptSaleThatTheBooksHoldAlreadyIsClearedWithoutAWord)
{
    Till till;
    till.sandbox.write("Sales", "a file in the folder's place");
    EXPECT_THAT(till.run(sale()), IsEmpty());
    const std::string marker = till.sandbox.read("pending.ini");
    fs::remove(till.sandbox.folder() / "Sales");
    EXPECT_THAT(till.run(sale("1.00")), IsEmpty());
    till.screen.notices.take();

    till.sandbox.write("pending.ini", marker);  // As a kill would have left it just before it was cleared.
    till.restart();
    EXPECT_THAT(till.run(sale("2.00")), IsEmpty());
    EXPECT_THAT(till.screen.notices.take(), IsEmpty());
    EXPECT_FALSE(till.sandbox.exists("pending.ini"));
    EXPECT_THAT(till.sales("SELECT uniqueNumber FROM Receipt ORDER BY uniqueNumber"),
                ElementsAre("25031400001", "25031400002", "25031400003"));
}

TEST(Marker, WhatAKillLeftOfItsWritesIsRemovedAtTheStart)
{
    Till till;
    till.start();
    till.run(sale());
    const char* const left[] = {".pending.ini.4242-1.tmp", ".pending.ini.4242-17.tmp", ".lastDocument.ini.99-3.tmp",
                                ".config.ini.7-1.tmp"};
    const char* const kept[] = {".pending.ini.x-1.tmp", ".pending.ini.4242-1.tmp.old", ".zurnal.txt.4242-1.tmp",
                                "elsewhere/kept.txt"};
    for (const char* name : left)
        till.sandbox.write(name, "[SALE]\n");
    for (const char* name : kept)
        till.sandbox.write(name, "kept");
    std::filesystem::create_symlink(till.sandbox.folder() / "elsewhere/kept.txt",
                                    till.sandbox.folder() / ".pending.ini.5-1.tmp");

    till.restart();
    for (const char* name : left)
        EXPECT_FALSE(till.sandbox.exists(name)) << name;
    for (const char* name : kept)
        EXPECT_EQ(till.sandbox.read(name), "kept") << name;
    EXPECT_FALSE(std::filesystem::is_symlink(till.sandbox.folder() / ".pending.ini.5-1.tmp"));
    EXPECT_THAT(till.run(sale()), IsEmpty());
}

}  // namespace
}  // namespace nolta::test
