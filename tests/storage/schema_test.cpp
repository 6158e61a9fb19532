/*
 * Checks what opening a sales database does to the file: it seeds a new one, raises an old one to
 * version 2, purges rows that may not stay, and refuses a path it cannot use. A test shapes the
 * file with `exec()`, opens it through `reopen()` or the first `service()` call, and reads the
 * outcome back with `rows()` on a separate connection. Failures met while opening show up in
 * `ui_.notices` or, when an operation needs the file, as an exception. Changes to the file
 * therefore have to come before the opening that is meant to notice them.
 */
#include <filesystem>
#include <fstream>
#include <functional>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "foundation/text.h"
#include "platform/code_page.h"
#include "storage/sales_fixture.h"
#include "support/ordinary_user.h"

namespace nolta::qm3100::dal {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// The script sets no `user_version`, so SQLite reports 0 for the file. Receipt 1 mixes rates and a
// negative item: 12 - 2 + 5 + 2 + 0.02 = 17.02. Receipt 2 has two rates under one `escSeq` and an
// empty uid, and receipt 3 is of type 'N' with a NULL uid.
constexpr const char* kVersion0File = R"sql(
    CREATE TABLE Receipt(id INTEGER PRIMARY KEY, summaryId INTEGER NOT NULL DEFAULT 0, date DATE, number INT,
                         amount REAL, type CHAR, isParagon BOOL, UID TEXT);
    CREATE TABLE Item(id INTEGER PRIMARY KEY, receiptId INTEGER, negativeTypeId INT, specialRegId INT, amount REAL,
                      vat SHORT, escSeq CHAR(4));
    CREATE TABLE SpecialReg(id INTEGER PRIMARY KEY, name TEXT);
    INSERT INTO SpecialReg VALUES (1, 'OOD');
    INSERT INTO Receipt(id, date, amount, type, uid) VALUES
        (1, '2025-03-01 10:00:00', 17.02, 'b', 'O-1'), (2, '2025-03-02 10:00:00', 23.01, 'b', ''),
        (3, '2025-03-03 10:00:00', 12, 'N', NULL);
    INSERT INTO Item(receiptId, escSeq, amount, vat) VALUES
        (1, '1NNN', 12, 20), (1, '4BNN', -2, 20), (1, '2NNN', 5, 10), (1, '3NNN', 2, 0), (1, '3NNC', 0.02, 0),
        (2, '1NNN', 12, 20), (2, '1NNN', 11, 10), (2, '3NNC', 0.01, 0),
        (3, '1NNN', 12, 20);)sql";

class Schema : public test::SalesFixture {
protected:
    std::string version() const { return rows({"user_version"}, "pragma_user_version"); }
};

TEST_F(Schema, ANewFileIsSeededAndCurrent)
{
    // The fixture makes its service on demand, so nothing exists on disk until this call.
    reopen();
    EXPECT_EQ(version(), "2");
    // WAL mode is stored in the file itself, which is why the separate connection behind `rows()`
    // sees it.
    EXPECT_EQ(rows({"journal_mode"}, "pragma_journal_mode"), "'wal'");
    EXPECT_EQ(rows({"name"}, "SpecialReg ORDER BY id"), "'OOD'; 'PDP'; 'CK'; 'PT'; 'UD'; 'ZP'; 'RND'; 'TIP'");
    EXPECT_EQ(rows({"id", "name"}, "NegativeType WHERE id IN (3, 7)"),
              "3,'Odpočítaná záloha'; 7,'Oprava predaja'"_cp1250);
    EXPECT_THAT(log_.entries.all(), IsEmpty());
}

TEST_F(Schema, OpeningPurgesOrphansAndOpenDocumentsWithAFourDigitYear)
{
    // The first number starts with a two-digit year and the second with a four-digit one; both
    // receipts are still open here.
    for (const char* number : {"25030500001", "2025030500002"})
        store(receipt(number));
    // Closes receipts 1 and 2, so that receipt 2 survives the purge in spite of its four-digit
    // year. Receipts 3 and 4 are stored afterwards and stay open.
    service().readSaleSummary(kChdu, ClosureKind::Daily);
    for (const char* number : {"2025030500003", "25030500004"})
        store(receipt(number));
    // Leaves the item and the tender of receipt 1 without a parent, which makes them the orphans.
    exec("DELETE FROM Receipt WHERE id = 1");

    // Receipt 3 goes because it is both open and numbered with a four-digit year. Receipt 4 is
    // open too, but its number has the short form.
    reopen();
    EXPECT_EQ(rows({"id"}, "Receipt ORDER BY id"), "2; 4");
    EXPECT_EQ(rows({"receiptId"}, "Tender"), "2; 4");
    EXPECT_EQ(rows({"receiptId"}, "Item"), "2; 4");
}

/// A document that a trigger keeps from the purge would lose its items and payments: the purge then removes nothing,
/// says so, and is tried again at the next opening.
TEST_F(Schema, APurgeThatLeavesARowPurgesNothingAndSaysSo)
{
    for (const char* number : {"25030500001", "2025030500002"})
        store(receipt(number));
    // Joins the ids from all three tables into one string, so a single comparison catches a purge
    // that went through in one table and not in another. After the two stores it reads "1; 2 / 1;
    // 2 / 1; 2".
    const auto contents = [&] {
        return rows({"id"}, "Receipt") + " / " + rows({"receiptId"}, "Tender") + " / " + rows({"receiptId"}, "Item");
    };
    const std::string before = contents();
    for (const char* table : {"Receipt", "Item", "Tender"}) {
        // RAISE(IGNORE) skips the delete of the row without reporting an error, so the purge can
        // notice it only by finding that the row is still there.
        exec(fmt::format("CREATE TRIGGER Keep BEFORE DELETE ON {} BEGIN SELECT RAISE(IGNORE); END", table));
        reopen();
        // The trigger guards one table at a time, yet the other two must be unchanged as well:
        // what was already deleted there has to be rolled back.
        EXPECT_EQ(contents(), before) << table;
        // `take()` also empties the list, so each round sees just its own notice.
        EXPECT_THAT(ui_.notices.take(),
                    ElementsAre(AllOf(StartsWith("Databázu predaja sa pri otvorení nepodarilo vyčistiť, a tak sa z nej "
                                                 "nič neodstránilo."_cp1250),
                                      HasSubstr("Riadok tabuľky "_cp1250 + table +
                                                " sa neodstránil a databáza neuviedla prečo."_cp1250))))
            << table;
        // The file opened: only the database refused.
        EXPECT_THAT(log_.entries.take(), ElementsAre(FieldsAre(errc::kUnexpected, HasSubstr(table)))) << table;
        // The next round creates a trigger of the same name, and the last opening needs a file
        // without one.
        exec("DROP TRIGGER Keep");
    }
    // With no trigger left, the purge succeeds: receipt 2 is open and has a four-digit year, so
    // receipt 1 alone remains.
    reopen();
    EXPECT_EQ(contents(), "1 / 1 / 1");
    EXPECT_THAT(ui_.notices.take(), IsEmpty());
}

TEST_F(Schema, AVersion0FileGetsItsVatFiguresFromItsItems)
{
    // Has to run before the service first opens the path; otherwise the service would make a
    // current file, and these CREATE TABLE statements would clash with it.
    exec(kVersion0File);
    reopen();

    EXPECT_EQ(version(), "2");
    EXPECT_THAT(ui_.notices.all(), IsEmpty());
    // Receipt 1 has 12 - 2 = 10 at 20 %, so its base is 10 / 1.2 = 8.33 and its VAT 1.67; 5 at 10
    // % gives 4.55 and 0.45; the untaxed part is 2 + 0.02 = 2.02. Receipt 2 is expected to show 11
    // / 1.1 = 10 with VAT 1. Receipt 3, of type 'N', stays at zero although it has an item. Only
    // receipt 1 has a uid that is neither empty nor NULL, and only it gets a `dateReg`, copied
    // from its date.
    EXPECT_EQ(rows({"vatb", "ROUND(tbb, 2)", "bva", "vatr", "ROUND(tbr, 2)", "rva", "ROUND(tfa, 2)", "dateReg"},
                   "Receipt ORDER BY id"),
              "20.0,8.33,1.67,10.0,4.55,0.45,2.02,'2025-03-01 10:00:00'; "
              "10.0,10.0,1.0,0.0,0.0,0.0,0.0,NULL; "
              "0.0,0.0,0.0,0.0,0.0,0.0,0.0,NULL");
    // The old table already held a row, so the upgrade adds just 7 and 8 instead of the full seed.
    // The old file had no NegativeType table at all, and it gets rows 6 and 7.
    EXPECT_EQ(rows({"id", "name"}, "SpecialReg"), "1,'OOD'; 7,'RND'; 8,'TIP'");
    EXPECT_EQ(rows({"id"}, "NegativeType"), "6; 7");

    // The migrated receipts 1 and 2 count as open 'b' receipts together with the new one, which
    // makes 3; receipt 3 is of another type.
    store(receipt("25030500004"));
    EXPECT_EQ(service().readSaleSummary(kChdu, ClosureKind::Daily).dailySales.at('b').count, 3U);
}

TEST_F(Schema, TheMigrationFillsOnlyWhatIsEmpty)
{
    reopen();
    // Setting `user_version` back to 0 sends a file that already has the current columns through
    // the migration again. The first row has both fields filled; the second has an empty
    // `transactionId` and a NULL `dateReg`, which are expected to take the unique number and the
    // date.
    exec(R"sql(
        INSERT INTO Receipt(date, uniqueNumber, uid, errCode, transactionId, dateReg) VALUES
            ('2025-03-01 10:00:00', '25030100001', 'O-1', 1, 'T-1', '2025-03-02 11:00:00'),
            ('2025-03-01 12:00:00', '25030100002', 'O-2', 1, '', NULL);
        PRAGMA user_version = 0)sql");
    reopen();
    EXPECT_EQ(rows({"transactionId", "dateReg"}, "Receipt ORDER BY id"),
              "'T-1','2025-03-02 11:00:00'; '25030100002','2025-03-01 12:00:00'");
}

TEST_F(Schema, AVersion1FileKeepsItsFigures)
{
    store(receipt("25030500001"));
    // An intermediate report leaves the receipt open, so the same report can be made again after
    // the upgrade and compared word for word.
    service().makeClosureReport(kChdu, ClosureKind::Intermediate);
    const auto before = service().reportText();
    // Closes the service's connection before the schema is changed beneath it, and makes the next
    // `service()` call open the file anew, which is what starts the upgrade.
    service_.reset();
    for (const char* column : {"rndNeg", "vat3", "va3", "tb3", "vat1o", "va1o", "tb1o", "vat2o", "va2o", "tb2o",
                               "vat3o", "va3o", "tb3o", "vo", "voNeg", "tip"})
        exec(fmt::format("ALTER TABLE Receipt DROP COLUMN {}", column));
    // With these columns gone and the version set to 1, the file looks like one that still has the
    // second step of the upgrade ahead of it.
    exec("ALTER TABLE Item DROP COLUMN repair; PRAGMA user_version = 1");

    service().makeClosureReport(kChdu, ClosureKind::Intermediate);
    EXPECT_EQ(service().reportText(), before);
    EXPECT_EQ(version(), "2");
    // Storing a receipt proves that the dropped columns are back and can be written, which an
    // equal report alone would not show.
    EXPECT_NO_THROW(store(receipt("25030500002")));
}

TEST_F(Schema, AnOldFileWithoutSeedRowsIsStillUpgraded)
{
    exec(kVersion0File);
    // An empty table is treated differently from one with a row: it receives all eight seed rows
    // rather than the two that version 1 is missing elsewhere.
    exec("DELETE FROM SpecialReg");
    EXPECT_NO_THROW(store(receipt("25030500004")));
    EXPECT_EQ(version(), "2");
    EXPECT_EQ(rows({"COUNT(*)"}, "SpecialReg"), "8");
}

TEST_F(Schema, AColumnThatCannotBeAddedIsTriedAgainAtTheNextOpening)
{
    // SQLite allows a table 2000 columns. Item has seven, and needs three for version 1 and a fourth for version 2.
    std::string fillers;
    // Makes 1991 fillers. With Item's own seven columns that is 1998, which leaves room for two of
    // the three columns that version 1 needs.
    for (int i = 0; i < 2000 - 7 - 2; ++i)
        fillers += fmt::format(", 0 AS filler{}", i);
    exec(kVersion0File);
    exec("CREATE TABLE Wide AS SELECT *" + fillers + " FROM Item; DROP TABLE Item; ALTER TABLE Wide RENAME TO Item");

    // Each round frees one column, and that lets the next opening get one version further: `mj`
    // does not fit at first, then `repair` does not, and the third opening completes the upgrade.
    // The version text also serves as the number of the filler to drop.
    for (const char* reached : {"0", "1", "2"}) {
        reopen();
        EXPECT_EQ(version(), reached);
        exec(fmt::format("ALTER TABLE Item DROP COLUMN filler{}", reached));
    }
    // Two notices for three openings: the last one has nothing to report.
    EXPECT_THAT(ui_.notices.all(),
                ElementsAre(StartsWith("Chyba pri pridávaní stĺpca mj do tabuľky Item\r\n"_cp1250),
                            StartsWith("Chyba pri pridávaní stĺpca repair do tabuľky Item\r\n"_cp1250)));
}

TEST_F(Schema, AFailedMigrationIsShownAndRepeated)
{
    exec(kVersion0File);
    // The old Receipt has no `tbr` yet, so the trigger takes effect only once the migration has
    // added that column and writes to it. Its text 'disk' becomes the reason in the notice.
    exec("CREATE TRIGGER Fault BEFORE UPDATE OF tbr ON Receipt BEGIN SELECT RAISE(ABORT, 'disk'); END");
    reopen();
    EXPECT_EQ(version(), "0");
    EXPECT_THAT(ui_.notices.all(), ElementsAre("Chyba pri konverzie DTB Receipt(UPDATE) verzia 0 >> verzia 1\r\n"
                                               "Databáza predaja "_cp1250 +
                                               path_ + " zápis odmietla s dôvodom: disk."_cp1250));

    // The second attempt must cope with whatever the failed one left in the file and still reach
    // the same figures as an undisturbed upgrade.
    exec("DROP TRIGGER Fault");
    reopen();
    EXPECT_EQ(version(), "2");
    EXPECT_EQ(rows({"bva", "rva"}, "Receipt WHERE id = 1"), "1.67,0.45");
}

TEST_F(Schema, ALaterVersionIsLeftAlone)
{
    // Creates the file first, so that version 3 is set on a complete schema and not on an empty
    // database.
    reopen();
    exec("PRAGMA user_version = 3");
    reopen();
    EXPECT_EQ(version(), "3");
}

TEST_F(Schema, AFileThatCannotBeOpenedFailsEveryOperationForItsCallerToLog)
{
    // SQLite creates a missing file but not a missing folder, so this path cannot be opened.
    path_ = sandbox_.path("missing/sales.db");
    // Does not throw: the constructor leaves the failure to the operations, each of which must
    // raise it itself.
    reopen();

    // Each operation opens it again, and leaves it to its caller to log the failure once.
    const std::function<void()> operations[] = {
        [&] { store(receipt("25030500001")); },
        [&] { service().updateReceiptUid("25030500001", "O-1"); },
        [&] { service().countUnclosedReceipts(); },
        [&] { service().readSaleSummary(kChdu, ClosureKind::Monthly); },
        [&] { service().makeClosureReport(kChdu, ClosureKind::Daily); },
    };
    for (const auto& operation : operations) {
        try {
            operation();
            // Records the failure without leaving the loop, so the remaining operations are still
            // tried.
            ADD_FAILURE() << "An operation passed";
        } catch (const FmException& error) {
            EXPECT_EQ(error.code(), -1019);
            EXPECT_EQ(error.what(),
                      "Databázu predaja sa nepodarilo otvoriť ani pripraviť na použitie. Databáza "
                      "predaja "_cp1250 +
                          path_ + " sa nedá otvoriť. Skontrolujte jej priečinok a skúste to znova."_cp1250);
        }
    }
    EXPECT_THAT(log_.entries.all(), IsEmpty());
}

/// The operator reads what the database refused in Slovak, each reason a sentence with its stop, with what to do; the
/// database's own words stay only where they are the reason, as a trigger's. Whether a retry may cure it stays.
TEST_F(Schema, AFailureIsSaidInTheOperatorsWords)
{
    using Patience = SummaryService::Patience;
    // Returns the error text in UTF-8 together with the answer of `mayPassLater()`. An operation
    // that does not throw yields "passed", so the comparison fails with a readable value.
    const auto said = [&](const std::function<void()>& operation) -> std::pair<std::string, bool> {
        try {
            operation();
            return {"passed", false};
        } catch (const std::exception& error) {
            return {cp1250ToUtf8(error.what()), mayPassLater(error)};
        }
    };
    namespace fs = std::filesystem;
    fs::create_directory(sandbox_.folder() / "books");
    // Others may list and enter the folder but not create files in it, which the read-only case at
    // the end of the test relies on.
    fs::permissions(sandbox_.folder() / "books",
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    path_ = sandbox_.path("books/sales.db");
    const std::string file = cp1250ToUtf8(path_);
    store(receipt("25030500001"));

    std::optional<SQLite3Database> otherProgram(path_);
    // Takes the write lock at once and holds it until the connection is closed, so the update
    // below finds the file locked. Such a lock can go away, hence the expected `true`.
    otherProgram->exec("BEGIN IMMEDIATE");
    EXPECT_EQ(said([&] { service().updateReceiptUid("25030500001", "O-2", std::nullopt, Patience::None); }),
              std::pair("Databázu predaja " + file +
                            " teraz zamyká iný program. Ukončite program, ktorý ju zamyká, a skúste to znova.",
                        true));
    // Must come before the next `exec()`, whose CREATE TRIGGER needs the write lock that this
    // connection holds.
    otherProgram.reset();
    exec("CREATE TRIGGER Closed BEFORE INSERT ON Receipt BEGIN SELECT RAISE(ABORT, 'Pokladna zatvorena'); END");
    EXPECT_EQ(said([&] { store(receipt("25030500002")); }),
              std::pair("Databáza predaja " + file + " zápis odmietla s dôvodom: Pokladna zatvorena.", false));

    // Takes the table away under the running service, so the error arises in the query and not
    // while opening.
    exec("ALTER TABLE Tender RENAME TO Payment");
    EXPECT_EQ(said([&] { service().readSaleSummary(kChdu, ClosureKind::Intermediate); }),
              std::pair("V databáze predaja " + file + " chýba tabuľka Tender.", false));

    // A file of an earlier version, which lacks a table, that the program may read but not write.
    service_.reset();
    // SQLite leaves WAL mode only when no other connection has the file open, which is why the
    // service is closed first. Without WAL the file can be read where no -shm file can be created.
    // The dropped Location table gives the opening something it has to write.
    exec(
        "DROP TABLE Location; DROP TRIGGER Closed; ALTER TABLE Payment RENAME TO Tender; PRAGMA journal_mode = DELETE");
    fs::permissions(path_, fs::perms::owner_read | fs::perms::others_read);
    // Adds the right to pass through the sandbox folder; without it the file could not be reached
    // at all, and the error would be a different one.
    fs::permissions(sandbox_.folder(), fs::perms::others_exec, fs::perm_options::add);
    const test::OrdinaryFileUser user;
    reopen();
    EXPECT_EQ(
        said([&] { service().countUnclosedReceipts(); }),
        std::pair("Databázu predaja sa nepodarilo otvoriť ani pripraviť na použitie. Do databázy predaja " + file +
                      " sa nedá zapisovať. Povoľte programu zápis do nej aj do jej priečinka a skúste to "
                      "znova.",
                  true));
}

TEST_F(Schema, TheProgramsDatabaseLivesInItsSalesFolder)
{
    // `createSummaryService()` takes no arguments, so the width and the label in the report below
    // can come only from the configuration.
    sandbox_.config().outWidth = 32;
    sandbox_.config().tender[0] = "Cash:";
    // Tells `rows()` where to look; the service finds the same file without being given the path.
    path_ = sandbox_.path("Sales/sales.db");
    service_ = createSummaryService();

    store(receipt("25030500001"));
    service().makeClosureReport(kChdu, ClosureKind::Daily);
    // The line fills the configured width: 5 characters of label, 18 spaces and 9 for "12.30 EUR"
    // make 32.
    EXPECT_THAT(service().reportText(), HasSubstr("\nCash:                  12.30 EUR\r\n"));
    EXPECT_EQ(rows({"summaryId"}, "Receipt"), "1");
}

TEST_F(Schema, ASalesFolderThatCannotBeCreatedIsAnError)
{
    // A regular file of that name keeps the folder from being created, and the factory itself
    // throws, before any operation is called.
    sandbox_.write("Sales", "a file is in the way");
    EXPECT_THAT(test::failureOf([] { createSummaryService(); }), FieldsAre(-1019, HasSubstr(sandbox_.path("Sales"))));
}

TEST_F(Schema, TheBooksAreNeverReachedThroughALinkAndWhatStandsInTheirPlaceIsNamed)
{
    namespace fs = std::filesystem;
    const fs::path folder = sandbox_.folder();
    struct Case {
        const char* what;
        std::function<void()> plant;
        // A pattern in which `{}` stands for the sandbox folder.
        const char* said;  ///< In UTF-8.
    };
    const auto salesFolder = [&] { fs::create_directory(folder / "Sales"); };
    const Case cases[] = {
        {"a link for Sales", [&] { fs::create_directory_symlink(folder / "elsewhere", folder / "Sales"); },
         "Priečinok {}/Sales je symbolický odkaz"},
        {"a file for Sales", [&] { std::ofstream(folder / "Sales") << "x"; }, "Priečinok {}/Sales nie je priečinok"},
        {"a link for the books",
         [&] {
             salesFolder();
             fs::create_symlink(folder / "elsewhere/sales.db", folder / "Sales/sales.db");
         },
         "Databáza predajov {}/Sales/sales.db je symbolický odkaz"},
        {"a folder for the books",
         [&] {
             salesFolder();
             fs::create_directory(folder / "Sales/sales.db");
         },
         "Databáza predajov {}/Sales/sales.db nie je súbor, ale priečinok"},
        {"a link for the -wal",
         [&] {
             salesFolder();
             fs::create_symlink(folder / "elsewhere/wal", folder / "Sales/sales.db-wal");
         },
         "Súbor {}/Sales/sales.db-wal je symbolický odkaz"},
        {"a folder for the -shm",
         [&] {
             salesFolder();
             fs::create_directory(folder / "Sales/sales.db-shm");
         },
         "Súbor {}/Sales/sales.db-shm nie je súbor, ale priečinok"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // The links point into this folder, so anything written through one of them would turn up
        // here.
        fs::create_directory(folder / "elsewhere");
        each.plant();
        // Creation and the first store share one lambda, because the refusal may come from either
        // of them.
        const auto failure = test::failureOf([&] {
            service_ = createSummaryService();
            store(receipt("25030500001"));
        });
        EXPECT_EQ(failure.code, -1019);
        const std::string said =
            platform::convertText(failure.text, platform::CodePage::Cp1250, platform::CodePage::Utf8);
        EXPECT_THAT(said, testing::HasSubstr(fmt::format(fmt::runtime(each.said), folder.native())));
        EXPECT_THAT(said, testing::HasSubstr("Odstráňte to, čo stojí na jeho mieste"));
        // Shows that the link was refused before anything was created behind it, not merely that
        // an error followed.
        EXPECT_TRUE(fs::is_empty(folder / "elsewhere"));
        // Removes a planted link itself and not its target, so `elsewhere` is removed on its own.
        // The next case needs both names free.
        fs::remove_all(folder / "Sales");
        fs::remove_all(folder / "elsewhere");
    }
}

}  // namespace
}  // namespace nolta::qm3100::dal
