/*
 * Runs the same working day twice, without and then with 5000 old receipts, and compares how many
 * SQLite steps each took. The fixture registers an extension that hangs a counting handler on each
 * connection opened afterwards, and those handlers share one static counter, which stepsOfADay()
 * resets and returns.
 */
#include <fmt/format.h>
#include <sqlite3.h>

#include "storage/sales_fixture.h"

namespace nolta::qm3100::dal {
namespace {

/// Counts the steps of SQLite's virtual machine on every connection: a measure of work that no load can disturb.
class History : public test::SalesFixture {
protected:
    History() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&countStepsOf)); }
    // The registration is process-wide, so without this reset the connections of later tests would
    // go on counting.
    ~History() override { sqlite3_reset_auto_extension(); }

    void addClosedReceipts(int count)
    {
        // The recursion ends once n reaches the count, so 5000 gives the numbers 24010100001 to
        // 24010105000. Their summaryId is 1, where a newly stored receipt has 0.
        exec(fmt::format(R"sql(
            WITH RECURSIVE Counter(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM Counter WHERE n < {})
            INSERT INTO Receipt(summaryId, date, uniqueNumber, transactionId, type, errCode, tbb)
            SELECT 1, '2024-01-01 10:00:00', printf('240101%05d', n), n, 'b', 1, 10 FROM Counter;
            INSERT INTO Tender SELECT id, 1, 10 FROM Receipt WHERE date < '2025';
            INSERT INTO Item(receiptId, amount, vat, escSeq, negativeTypeId, specialRegId)
            SELECT id, 10, 0, '6ANC', 6, 7 FROM Receipt WHERE date < '2025';)sql",
                         count));
    }

    long stepsOfADay()
    {
        steps = 0;
        reopen();
        store(receipt("25030500001"), "T-1");
        service().updateReceiptUid("25030500001", "O-1");
        service().countUnclosedReceipts();
        service().readSaleSummary(kChdu, ClosureKind::DocumentByNumber, {"25030500001", ""});
        service().readSaleSummary(kChdu, ClosureKind::DocumentByTransaction, {"T-1", ""});
        service().makeClosureReport(kChdu, ClosureKind::Monthly);
        service().makeClosureReport(kChdu, ClosureKind::Daily);
        service().countUnclosedReceipts();
        return steps;
    }

private:
    static int countStepsOf(sqlite3* connection, char**, const sqlite3_api_routines*)
    {
        const auto count = [](void*) {
            ++steps;
            // A result other than zero would interrupt the running statement.
            return 0;
        };
        sqlite3_progress_handler(connection, 1, count, nullptr);
        return SQLITE_OK;
    }

    static inline long steps = 0;
};

TEST_F(History, DoesNotSlowTheDaysWorkDown)
{
    constexpr int kOldReceipts = 5000;
    reopen();
    const long withoutHistory = stepsOfADay();
    addClosedReceipts(kOldReceipts);

    // Were the handler not installed, both counts would be 0 and the comparison below would pass
    // without measuring anything.
    EXPECT_GT(withoutHistory, 0);
    EXPECT_LT(stepsOfADay(), withoutHistory + kOldReceipts);  // Any scan takes at least a step for each row.
}

}  // namespace
}  // namespace nolta::qm3100::dal
