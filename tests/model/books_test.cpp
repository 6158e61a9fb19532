#include <filesystem>

#include <gmock/gmock.h>

#include "model/till.h"

// The books may be restored from a backup taken before the last sales, or cut short by a power cut on a disk that
// acknowledged writes it did not keep. Nothing in them tells of what they lack, but the CHDU and the till's own note of
// its last closure do: at every start the books are held against them.

namespace nolta::test {
namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

class Books : public testing::Test, protected Till {
protected:
    /// Ends the program, so that the file is whole, and keeps a copy of it.
    void backUpTheBooks()
    {
        host.reset();
        fs::copy_file(sandbox.folder() / "Sales" / "sales.db", sandbox.folder() / "backup.db");
        start();
    }

    /// Ends the program, and puts the copy back in place of the books.
    void restoreTheBooks()
    {
        host.reset();
        for (const char* left : {"sales.db-wal", "sales.db-shm"})
            fs::remove(sandbox.folder() / "Sales" / left);
        fs::copy_file(sandbox.folder() / "backup.db", sandbox.folder() / "Sales" / "sales.db",
                      fs::copy_options::overwrite_existing);
        screen.notices.take();
    }

    std::string dailyClosure()
    {
        takePaper();
        model().printDailyReport();
        return takePaper();
    }
};

/// The sales that stand in the CHDU and that the restored books lack are named at the start, once, and on the next
/// daily closure, which counts what the books hold.
TEST_F(Books, RestoredFromABackupBeforeTheLastSalesNameThemAndTheirClosure)
{
    ASSERT_THAT(run(sale("1.00")), IsEmpty());
    backUpTheBooks();
    ASSERT_THAT(run(sale("2.00")), IsEmpty());
    ASSERT_THAT(run(sale("4.00")), IsEmpty());
    restoreTheBooks();

    start();
    EXPECT_THAT(screen.notices.take(),
                ElementsAre(AllOf(HasSubstr("Databáza predaja nemá všetky doklady"_cp1250),
                                  HasSubstr("Doklad 25031400002 platí, ale chýba v uzávierkach."_cp1250),
                                  HasSubstr("Doklad 25031400003 platí, ale chýba v uzávierkach."_cp1250))));
    restart();
    EXPECT_THAT(screen.notices.take(), IsEmpty());

    const std::string closure = dailyClosure();
    EXPECT_THAT(closure, AllOf(HasSubstr("V uzávierke chýbajú doklady,"), HasSubstr("25031400002\n25031400003")));
    EXPECT_THAT(closure, HasSubstr("1.00"));
    EXPECT_THAT(dailyClosure(), Not(HasSubstr("chýbajú")));  // Named once.
    restart();
    EXPECT_THAT(screen.notices.take(), IsEmpty());
}

/// The books lack the last daily closure too: it is taken back into them, so that the next one neither counts its sale
/// again nor takes its number.
TEST_F(Books, RestoredFromABackupBeforeTheLastClosureTakeItBack)
{
    ASSERT_THAT(run(sale("1.00")), IsEmpty());
    backUpTheBooks();
    EXPECT_THAT(dailyClosure(), HasSubstr("Číslo DU: 1"));
    ASSERT_THAT(run(sale("2.00")), IsEmpty());
    restoreTheBooks();

    start();
    EXPECT_THAT(screen.notices.take(),
                ElementsAre(HasSubstr("nemala dennú uzávierku č. 1, ktorú pokladňa vykonala"_cp1250),
                            HasSubstr("Doklad 25031400002 platí, ale chýba v uzávierkach."_cp1250)));
    EXPECT_THAT(sales("SELECT id FROM DailySummary"), ElementsAre("1"));
    EXPECT_THAT(sales("SELECT uniqueNumber, summaryId FROM Receipt"), ElementsAre("25031400001|1"));

    const std::string closure = dailyClosure();
    EXPECT_THAT(closure, AllOf(HasSubstr("Číslo DU: 2"), HasSubstr("25031400002"), Not(HasSubstr("1.00"))));
}

/// A daily closure that finds nothing to close takes no number, and the next one is printed under the same: the sales
/// that the books lack are named on that one too.
TEST_F(Books, ClosureThatClosesNothingLeavesTheMissingSalesToTheOneThatTakesItsNumber)
{
    ASSERT_THAT(run(sale("1.00")), IsEmpty());
    EXPECT_THAT(dailyClosure(), HasSubstr("Číslo DU: 1"));
    backUpTheBooks();
    ASSERT_THAT(run(sale("2.00")), IsEmpty());
    restoreTheBooks();
    start();

    EXPECT_THAT(dailyClosure(), AllOf(HasSubstr("Číslo DU: 2"), HasSubstr("25031400002")));
    ASSERT_THAT(run(sale("4.00")), IsEmpty());
    EXPECT_THAT(dailyClosure(), AllOf(HasSubstr("Číslo DU: 2"), HasSubstr("4.00"), HasSubstr("25031400002")));
    ASSERT_THAT(run(sale("8.00")), IsEmpty());
    EXPECT_THAT(dailyClosure(), AllOf(HasSubstr("Číslo DU: 3"), Not(HasSubstr("chýbajú"))));
}

/// What a power cut leaves of the books that kept the last sale in the disk's cache alone.
TEST_F(Books, CutShortNameTheSaleThatTheyLost)
{
    ASSERT_THAT(run(sale("1.00")), IsEmpty());
    ASSERT_THAT(run(sale("2.00")), IsEmpty());
    host.reset();
    sales(
        "DELETE FROM Item WHERE receiptId = (SELECT id FROM Receipt WHERE uniqueNumber = '25031400002');"
        "DELETE FROM Tender WHERE receiptId = (SELECT id FROM Receipt WHERE uniqueNumber = '25031400002');"
        "DELETE FROM Receipt WHERE uniqueNumber = '25031400002'");
    screen.notices.take();

    start();
    EXPECT_THAT(screen.notices.take(),
                ElementsAre(HasSubstr("Doklad 25031400002 platí, ale chýba v uzávierkach."_cp1250)));
    EXPECT_THAT(dailyClosure(), HasSubstr("25031400002"));
}

}  // namespace
}  // namespace nolta::test
