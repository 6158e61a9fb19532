/*
 * Makes one large and one small sales database, or takes those that an earlier run left, and times
 * the same two actions on both by turns. The closures come first: before each one the last day is
 * opened again through a second connection, so that every round closes the same 500 receipts. The
 * openings are timed after that, on files whose last day is closed.
 */
#include "bench/history.h"

#include <stdexcept>

#include <fmt/chrono.h>

#include "bench/bench_clock.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "settings/configuration.h"
#include "storage/closure/computation.h"
#include "storage/receipt_store.h"
#include "storage/schema/receipt_database.h"
#include "storage/summary_service.h"

namespace nolta::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace qm3100::dal;

constexpr int kReceiptsPerDay = 500;
constexpr auto kLastOpeningTime = std::chrono::sys_days(2025y / 3 / 14) + 7h;
constexpr char kChduId[] = "3100000001";
constexpr int kRounds = 101;

// The figures agree with each other: 8.20 + 4.10 = 12.30 is 10 plus 23 %, 5.95 is 5 plus 19 %, and
// together they make the 18.25 of the tender. The time gives each receipt a different uid, and
// receipt 7 of 14 March 2025 gets the uniqueNumber 25031400007.
SaleRecord saleAt(platform::TimePoint time, int number)
{
    const std::tm day = fmt::localtime(std::chrono::system_clock::to_time_t(time));
    return {.uid = fmt::format("O-{:032X}", time.time_since_epoch().count()),
            .okp = "C44B3977-0E415CC6-EE663AA1-776C973A-A143B660",
            .uniqueNumber = fmt::format("{:%y%m%d}{:05}", day, number),
            .number = number,
            .amount = 18.25,
            .mailAddr = "",
            .bva = 2.30,
            .tbb = 10,
            .rva = 0.95,
            .tbr = 5,
            .tenders = {{1, 18.25}},
            .items = {{"1NNN", 8.20, 23, "Dáždnik"_cp1250, "ks", 1},
                      {"1NNN", 4.10, 23, "Zápisník"_cp1250, "ks", 2},
                      {"2NNN", 5.95, 19, "Káva zrnková"_cp1250, "ks", 1}}};
}

/// Stores and closes day after day with the product's own code, in one transaction each.
void fill(SQLite3Database& database, int days)
{
    BenchClock clock;
    // Counts down so that the last day is the fixed one, however many there are: two days are 13
    // and 14 March.
    for (int daysLeft = days - 1; daysLeft >= 0; --daysLeft) {
        TransactionScope transaction(database);
        for (int number = 1; number <= kReceiptsPerDay; ++number) {
            // Minutes 1 to 500 after 7:00 UTC end at 15:20, so the receipts of a day stay clear of
            // the next day's.
            const platform::TimePoint time = kLastOpeningTime - daysLeft * 24h + number * 1min;
            clock.set(time);
            insertSale(database, saleAt(time, number), {kChduId, true, {23, 19, 5}, ""});
        }
        computeClosure(database, ClosureKind::Daily, {}, configurationLocator().vatRates);
        transaction.commit();
    }
}

/// The file gets its name only when it is complete.
std::string databaseOf(int receipts, const fs::path& folder)
{
    const fs::path file = folder / fmt::format("sales-{}.db", receipts);
    if (!fs::exists(file)) {
        fmt::print(stderr, "Making {}, once\n", file.string());
        const fs::path workshop = folder / "unfinished";
        fs::remove_all(workshop);
        fs::create_directories(workshop);
        // 1,000 receipts make 2 days; a remainder would be dropped. The handle ends with this
        // statement, so the database is closed before it is renamed.
        if (const auto database = openReceiptDatabase(platform::pathText(workshop / "sales.db")))
            fill(*database, receipts / kReceiptsPerDay);
        fs::rename(workshop / "sales.db", file);
        fs::remove(workshop);
    }
    return platform::pathText(file);
}

std::unique_ptr<SummaryService> openService(const std::string& path)
{
    return std::make_unique<SummaryService>(path, 42, std::vector<std::string>{"Hotovosť"_cp1250});
}

/// A database whose last day is closed over and over.
class EndlessEvening {
public:
    explicit EndlessEvening(const std::string& path) : service_(openService(path)), backDoor_(path) {}

    Milliseconds timeClosure()
    {
        // Undoes a closure just when nothing is open. If an earlier run stopped between undoing
        // and closing, the day is still open, and undoing again would delete the summary of the
        // day before.
        if (!service_->countUnclosedReceipts())
            undoLastClosure();
        if (service_->readSaleSummary(kChduId, ClosureKind::Intermediate).dailySales['b'].count != kReceiptsPerDay)
            throw std::runtime_error("The open receipts are not those of one day");
        return timeOf([this] { service_->makeClosureReport(kChduId, ClosureKind::Daily); });
    }

private:
    void undoLastClosure()
    {
        TransactionScope transaction(backDoor_);
        // Counts on ids without gaps: with ids 1 to 1,000, those above 500 are opened again.
        backDoor_
            .prepare("UPDATE Receipt SET summaryId = 0 WHERE id > (SELECT MAX(id) FROM Receipt) - ?", kReceiptsPerDay)
            .run();
        backDoor_.exec("DELETE FROM DailySummary WHERE id = (SELECT MAX(id) FROM DailySummary)");
        transaction.commit();
    }

    std::unique_ptr<SummaryService> service_;
    SQLite3Database backDoor_;
};

Comparison compareClosures(const std::string& largePath, const std::string& smallPath)
{
    EndlessEvening large(largePath);
    EndlessEvening small(smallPath);
    return compare([&] { return large.timeClosure(); }, [&] { return small.timeClosure(); }, kRounds);
}

Milliseconds timeOpening(const std::string& path)
{
    // Declared outside the timed work, so that destroying the service is not measured.
    std::unique_ptr<SummaryService> service;
    const Milliseconds time = timeOf([&] { service = openService(path); });
    service->countUnclosedReceipts();  // Throws if the opening has failed.
    return time;
}

}  // namespace

HistoryFigures measureHistory(const fs::path& folder)
{
    const std::string large = databaseOf(1'000'000, folder);
    const std::string small = databaseOf(1'000, folder);
    return {.closure = compareClosures(large, small),
            .opening = compare([&] { return timeOpening(large); }, [&] { return timeOpening(small); }, kRounds)};
}

}  // namespace nolta::bench
