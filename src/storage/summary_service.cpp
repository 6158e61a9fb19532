/*
 * Keeps the sales database behind one lazily opened connection and one mutex. The operations that
 * touch the file take the lock first, because `database` may assign `database_` and does no
 * locking of its own. Work that must stand or fall as a whole runs in a `TransactionScope` and
 * counts only once `commit` is reached. Receipts go in open, with a `summaryId` of 0, until a
 * daily or restored closure claims them. The closure text is kept in `report_` under the same
 * lock, for `reportText` to hand out later.
 */
#include "storage/summary_service.h"

#include <stdexcept>

#include "foundation/errors.h"
#include "foundation/paths.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/folder_contents.h"
#include "settings/configuration.h"
#include "storage/closure/computation.h"
#include "storage/closure/index_checks.h"
#include "storage/closure/report.h"
#include "storage/failure_text.h"
#include "storage/receipt_store.h"
#include "storage/schema/receipt_database.h"
#include "storage/stored_time.h"

namespace nolta::qm3100::dal {
namespace {

// Zero makes a locked file fail at once instead of being waited for.
std::chrono::milliseconds busyTimeoutOf(SummaryService::Patience patience)
{
    return patience == SummaryService::Patience::Usual ? kUsualBusyTimeout : std::chrono::milliseconds(0);
}

/// Sets a connection's time-out for as long as it lives.
class BusyTimeout {
public:
    BusyTimeout(SQLite3Database& database, std::chrono::milliseconds timeout) : database_(database)
    {
        database_.setBusyTimeout(timeout);
    }
    BusyTimeout(const BusyTimeout&) = delete;
    BusyTimeout& operator=(const BusyTimeout&) = delete;
    // Puts back the usual time-out, not the one it found, so an inner scope would end the setting
    // of an outer one.
    ~BusyTimeout() { database_.setBusyTimeout(kUsualBusyTimeout); }

private:
    SQLite3Database& database_;
};

/// Runs an operation, and raises a failure of the database again in the operator's words. Its class and its code stay,
/// which tell whether a retry may cure it.
template <typename Operation>
auto inOperatorsWords(std::string_view path, Operation&& operation) -> decltype(operation())
{
    try {
        // The return type follows the operation's, so one that returns nothing, as in
        // `storeReceipt`, works as well.
        return operation();
    } catch (const SkippedRowError&) {
        // Handlers are tried in order, so the specific classes stand ahead of `SQLite3Error`: one
        // that derives from it would otherwise be rebuilt as the plain base and lose its class.
        throw;
    } catch (const DamagedIndexError&) {
        throw;
    } catch (const TransactionInProgressError& error) {
        throw TransactionInProgressError(failureText(error, path), error.code());
    } catch (const SQLite3Error& error) {
        throw SQLite3Error(failureText(error, path), error.code());
    }
}

Access accessFor(ClosureKind kind)
{
    return kind == ClosureKind::Daily ? Access::Write : Access::Read;
}

}  // namespace

SummaryService::SummaryService(std::string_view path, int width, std::vector<std::string> tenderLabels,
                               Patience opening)
    : path_(path), width_(width), tenderLabels_(std::move(tenderLabels))
{
    // Only `FmException` is held back, leaving `database_` null; an exception of another class
    // still leaves the constructor.
    try {
        database_ = openReceiptDatabaseOrRaise(path, busyTimeoutOf(opening));
    } catch (const FmException&) {
        // Left to the first operation, which tries again and raises it: the service is often made for that very
        // operation, whose caller would log the failure a second time.
    }
}

// Defined here because the header only declares `SQLite3Database`, and `std::unique_ptr` needs the
// complete type to delete it.
SummaryService::~SummaryService() = default;

void SummaryService::storeReceipt(std::string_view chduId, bool vatPayer, const SaleRecord& sale,
                                  const TaxedRates& rates, std::string_view transactionId)
{
    return inOperatorsWords(path_, [&] {
        const std::scoped_lock lock(mutex_);
        // Declared after the lock and so destroyed before it: when `insertSale` throws, the
        // unfinished transaction ends while other threads are still kept out.
        TransactionScope transaction(database());
        insertSale(database(), sale, {chduId, vatPayer, rates, transactionId});
        transaction.commit();
    });
}

bool SummaryService::storeMissingReceipt(std::string_view chduId, bool vatPayer, const SaleRecord& sale,
                                         const TaxedRates& rates, std::string_view transactionId, Patience patience)
{
    return inOperatorsWords(path_, [&] {
        const std::scoped_lock lock(mutex_);
        // The patience is needed twice: `database(patience)` uses it if the file has yet to be
        // opened, and the scope applies it to a connection that is already open. Standing before
        // the transaction, it covers the commit too.
        const BusyTimeout timeout(database(patience), busyTimeoutOf(patience));
        TransactionScope transaction(database());
        // The look-up and the insertion share one hold of the lock, so no other thread can store
        // the same document through this service in between.
        ReceiptFilter stored = numberFilter(sale.uniqueNumber);
        stored.require("IFNULL(Receipt.chduId, '') = ?", chduId);  // An empty identifier is stored as NULL.
        const bool isStored = !storedIds(database(), stored).empty();
        if (!isStored)
            insertSale(database(), sale, {chduId, vatPayer, rates, transactionId});
        transaction.commit();
        return !isStored;
    });
}

bool SummaryService::updateReceiptUid(std::string_view uniqueNumber, std::string_view uid,
                                      const std::optional<std::tm>& registeredAt, Patience patience)
{
    return inOperatorsWords(path_, [&] {
        const std::scoped_lock lock(mutex_);
        const BusyTimeout timeout(database(patience), busyTimeoutOf(patience));
        TransactionScope transaction(database());
        // Several rows may carry the number, from different CHDUs for instance, and each of them
        // gets the identifier.
        const std::vector<std::int64_t> holders = storedIds(database(), numberFilter(std::string(uniqueNumber)));
        const std::string time = registeredAt ? formatTime(*registeredAt, kStoredTimeFormat) : storedTimeNow();
        auto update = database().prepare("UPDATE Receipt SET uid = ?, dateReg = ? WHERE id = ?");
        for (const std::int64_t id : holders) {
            // Exactly one row must change, as `id` picks one. A trigger that skips the update
            // gives 0, and the throw then passes by `commit`, so rows updated earlier in the loop
            // are not kept either.
            if (update.bind(uid, time, id).runCounted() != 1)
                throw SkippedRowError("Receipt");
            // A statement that has run takes new values only after a reset; without it the second
            // holder's `bind` would fail.
            update.reset();
        }
        transaction.commit();
        return !holders.empty();
    });
}

std::optional<std::string> SummaryService::otherHolderOfUid(std::string_view uid, std::string_view uniqueNumber,
                                                            Patience patience)
{
    return inOperatorsWords(path_, [&] {
        const std::scoped_lock lock(mutex_);
        const BusyTimeout timeout(database(patience), busyTimeoutOf(patience));
        // The qualifier is needed: inside the class the plain name finds this member, which hides
        // the free function.
        return dal::otherHolderOfUid(database(), uid, uniqueNumber);
    });
}

// NOCASE folds only the ASCII letters, so a stored "AB1" is found by "ab1". LIMIT 1 stops at the
// first match, since only its existence matters.
bool SummaryService::holdsLocationUid(std::string_view uid, Patience patience)
{
    return inOperatorsWords(path_, [&] {
        const std::scoped_lock lock(mutex_);
        const BusyTimeout timeout(database(patience), busyTimeoutOf(patience));
        // Locations are few, so their own rows are read: no damaged index can hide one of them.
        return database()
            .query("SELECT id FROM Location NOT INDEXED WHERE uid = ? COLLATE NOCASE LIMIT 1", uid)
            .hasRow();
    });
}

void SummaryService::storeLocationUid(std::string_view uid, const std::optional<std::tm>& registeredAt,
                                      Patience patience)
{
    return inOperatorsWords(path_, [&] {
        const std::scoped_lock lock(mutex_);
        const BusyTimeout timeout(database(patience), busyTimeoutOf(patience));
        const std::string time = registeredAt ? formatTime(*registeredAt, kStoredTimeFormat) : storedTimeNow();
        // A single statement is a transaction of its own in SQLite, so no scope is opened. The id
        // is not used, but `insertRow` also raises an error when a trigger skips the row, which
        // `run` would not report.
        database().prepare("INSERT INTO Location (date, uid) VALUES (?, ?)", time, uid).insertRow("Location");
    });
}

bool SummaryService::countUnclosedReceipts()
{
    return inOperatorsWords(path_, [&] {
        const std::scoped_lock lock(mutex_);
        return holdsOpenDocument(database());
    });
}

bool SummaryService::holdsReceipt(std::string_view uniqueNumber, Patience patience)
{
    const std::scoped_lock lock(mutex_);
    const BusyTimeout timeout(database(patience), busyTimeoutOf(patience));
    return !storedIds(database(), numberFilter(std::string(uniqueNumber))).empty();
}

std::optional<std::string> SummaryService::lastReceiptNumber(Patience patience)
{
    const std::scoped_lock lock(mutex_);
    const BusyTimeout timeout(database(patience), busyTimeoutOf(patience));
    return lastStoredNumber(database());
}

std::int64_t SummaryService::lastClosureNumber(Patience patience)
{
    const std::scoped_lock lock(mutex_);
    const BusyTimeout timeout(database(patience), busyTimeoutOf(patience));
    // MAX yields one row even from an empty table, with NULL in it; the 0 promised for that case
    // rests on how `get` reads NULL as an integer.
    return database().query("SELECT MAX(id) AS lastNumber FROM DailySummary").get<std::int64_t>("lastNumber");
}

// Document numbers have a fixed width, so `<=` follows their order: with `lastClosed` 24031500012,
// an open 24031500007 is closed and 24031600001 stays open.
std::int64_t SummaryService::restoreClosure(std::int64_t number, const std::tm& madeAt, std::string_view lastClosed,
                                            Patience patience)
{
    const std::scoped_lock lock(mutex_);
    const BusyTimeout timeout(database(patience), busyTimeoutOf(patience));
    TransactionScope transaction(database());
    // With 41 as the highest closure held, 41 returns 0 before anything is written, and 42 goes
    // on.
    if (database().query("SELECT MAX(id) AS lastNumber FROM DailySummary").get<std::int64_t>("lastNumber") >= number)
        return 0;
    database()
        .prepare("INSERT INTO DailySummary (id, date) VALUES(?, ?)", number, formatTime(madeAt, kStoredTimeFormat))
        .run();
    // Spelled out, the 0 lets SQLite read only the open documents.
    const std::int64_t closed =
        database()
            .prepare("UPDATE Receipt SET summaryId = ? WHERE summaryId == 0 AND uniqueNumber <= ?", number, lastClosed)
            .runCounted();
    // The closure and its documents are saved together. A closure saved alone would leave them
    // open, and the check above would turn a second attempt away.
    transaction.commit();
    return closed;
}

ClosureFigures SummaryService::readSaleSummary(std::string_view chduId, ClosureKind kind, const be::Interval& interval)
{
    return inOperatorsWords(path_, [&] {
        // Raised before the lock is taken or the file touched; no handler of `inOperatorsWords`
        // matches it, so it reaches the caller unchanged.
        if (chduId.empty())
            throw std::invalid_argument("CHDU ID is needed to read Sale Summary");
        const std::scoped_lock lock(mutex_);
        TransactionScope transaction(database(), accessFor(kind));
        auto figures = computeClosure(database(), kind, interval, configurationLocator().vatRates);
        // For `ClosureKind::Daily` this makes lasting whatever `computeClosure` wrote, although no
        // report is made here.
        transaction.commit();
        return figures;
    });
}

int SummaryService::makeClosureReport(std::string_view chduId, ClosureKind kind, const be::Interval& interval)
{
    return inOperatorsWords(path_, [&] {
        // Answered before `report_` is cleared, so an earlier report stays readable.
        if (chduId.empty())
            return kNoChduId;
        const std::scoped_lock lock(mutex_);
        report_.clear();  // A failure leaves no report, and goes to the caller, who logs it once.
        const auto& configuration = configurationLocator();
        TransactionScope transaction(database(), accessFor(kind));
        auto text = formatClosureReport(computeClosure(database(), kind, interval, configuration.vatRates),
                                        {width_, tenderLabels_, configuration.printZeroLines});
        transaction.commit();  // Only now: a day must not be closed without its report.
        // Moving a string cannot throw, so once the closure is committed its text cannot be lost
        // on the way here.
        report_ = std::move(text);
        return static_cast<int>(report_.size());
    });
}

std::string SummaryService::reportText() const
{
    // The copy is made under the lock, as another thread may be replacing the report.
    const std::scoped_lock lock(mutex_);
    return report_;
}

// The caller must hold `mutex_`. `patience` matters only while the file is unopened; a failed
// opening throws and leaves `database_` null, so the next call tries again.
SQLite3Database& SummaryService::database(Patience patience)
{
    if (!database_)  // The disk may have been full, or the file locked.
        database_ = openReceiptDatabaseOrRaise(path_, busyTimeoutOf(patience));
    return *database_;
}

bool mayPassLater(const std::exception& failure)
{
    // The first class that matches decides, so an opening failure that cannot pass never reaches
    // the broader test below, which looks only at the code.
    if (const auto* refusal = dynamic_cast<const SQLite3Error*>(&failure))
        return refusal->mayPass();
    if (const auto* opening = dynamic_cast<const UnopenedDatabaseError*>(&failure))
        return opening->mayPass();
    const auto* folder = dynamic_cast<const FmException*>(&failure);  // The folder could not be created.
    // The null check makes every other exception lasting, such as the std::invalid_argument of
    // `readSaleSummary`.
    return folder && folder->code() == errc::kSalesDatabase;
}

std::unique_ptr<SummaryService> createSummaryService(SummaryService::Patience opening)
{
    // A link or a folder where the books belong would otherwise read as a full disk or a locked database.
    if (const std::optional<std::string> obstacle = platform::booksObstacle(getExeDirectory()))
        throw FmException(errc::kSalesDatabase, *obstacle);
    const std::string folder = programFile("Sales");
    if (!ensureDirectory(folder, platform::Access::OwnerOnly))
        throw FmException(errc::kSalesDatabase, "Priečinok "_cp1250 + folder + " sa nedá vytvoriť."_cp1250);
    const auto& configuration = configurationLocator();
    const auto& labels = configuration.tender;
    // This succeeds even while the file cannot be opened, so having a service does not prove that
    // the database works.
    return std::make_unique<SummaryService>(joinPath(folder, "sales.db"), configuration.outWidth,
                                            std::vector<std::string>(labels.begin(), labels.end()), opening);
}

}  // namespace nolta::qm3100::dal
