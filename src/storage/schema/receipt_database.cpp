#include "storage/schema/receipt_database.h"

#include <tuple>

#include <fmt/format.h>

#include "foundation/errors.h"
#include "foundation/log.h"
#include "foundation/user_interface.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "storage/failure_text.h"
#include "storage/schema/upgrade.h"

namespace nolta::qm3100::dal {
namespace {

// Foreign keys are declared but not enforced: an open document has the summaryId 0, which names no closure.
constexpr const char* kCreationScript = R"sql(
CREATE TABLE IF NOT EXISTS DailySummary(
    id INTEGER PRIMARY KEY NOT NULL,
    date DATE NOT NULL DEFAULT (datetime('now','localtime')));
CREATE TABLE IF NOT EXISTS Receipt(
    id INTEGER PRIMARY KEY NOT NULL,
    chduId TEXT DEFAULT NULL,
    summaryId INTEGER NOT NULL DEFAULT 0,
    date DATE NOT NULL DEFAULT (datetime('now','localtime')),
    number INT,
    uniqueNumber TEXT,
    uid TEXT DEFAULT NULL,
    okp TEXT DEFAULT NULL,
    transactionId TEXT DEFAULT NULL,
    amount REAL NOT NULL DEFAULT 0,
    type CHAR,
    isParagon BOOL,
    errCode INT DEFAULT -999,
    bva REAL NOT NULL DEFAULT 0, rva REAL NOT NULL DEFAULT 0, tfa REAL NOT NULL DEFAULT 0,
    tbb REAL NOT NULL DEFAULT 0, tbr REAL NOT NULL DEFAULT 0,
    vatb REAL NOT NULL DEFAULT 0, vatr REAL NOT NULL DEFAULT 0,
    rnd REAL NOT NULL DEFAULT 0, rndNeg REAL NOT NULL DEFAULT 0,
    vat3 REAL NOT NULL DEFAULT 0, va3 REAL NOT NULL DEFAULT 0, tb3 REAL NOT NULL DEFAULT 0,
    vat1o REAL NOT NULL DEFAULT 0, va1o REAL NOT NULL DEFAULT 0, tb1o REAL NOT NULL DEFAULT 0,
    vat2o REAL NOT NULL DEFAULT 0, va2o REAL NOT NULL DEFAULT 0, tb2o REAL NOT NULL DEFAULT 0,
    vat3o REAL NOT NULL DEFAULT 0, va3o REAL NOT NULL DEFAULT 0, tb3o REAL NOT NULL DEFAULT 0,
    voNeg REAL NOT NULL DEFAULT 0, vo REAL NOT NULL DEFAULT 0,
    tip REAL NOT NULL DEFAULT 0,
    dateReg DATE DEFAULT NULL,
    mailAddr TEXT,
    FOREIGN KEY(summaryId) REFERENCES DailySummary(id));
CREATE TABLE IF NOT EXISTS Tender(
    receiptId INT NOT NULL,
    tag BYTE NOT NULL,
    value REAL NOT NULL,
    FOREIGN KEY(receiptId) REFERENCES Receipt(id));
CREATE TABLE IF NOT EXISTS SpecialReg(
    id INTEGER PRIMARY KEY NOT NULL,
    name TEXT NOT NULL DEFAULT 'EMPTY',
    UNIQUE(id,name));
CREATE TABLE IF NOT EXISTS NegativeType(
    id INTEGER PRIMARY KEY NOT NULL,
    name TEXT NOT NULL DEFAULT 'EMPTY',
    UNIQUE(id,name));
CREATE TABLE IF NOT EXISTS Item(
    id INTEGER PRIMARY KEY NOT NULL,
    receiptId INTEGER NOT NULL DEFAULT 0,
    negativeTypeId INT,
    specialRegId INT,
    name TEXT,
    amount REAL NOT NULL,
    quantity REAL,
    vat SHORT NOT NULL,
    mj TEXT,
    escSeq CHAR(4),
    repair INTEGER NOT NULL DEFAULT 0,
    FOREIGN KEY(receiptId) REFERENCES Receipt(id),
    FOREIGN KEY(negativeTypeId) REFERENCES NegativeType(id),
    FOREIGN KEY(specialRegId) REFERENCES SpecialReg(id));
CREATE TABLE IF NOT EXISTS Location(
    id INTEGER PRIMARY KEY NOT NULL,
    date DATE NOT NULL DEFAULT (datetime('now','localtime')),
    uid TEXT NOT NULL);
)sql";

// Rows that have lost their document, and open documents numbered with a four-digit year instead of YYMMDDNNNNN.
constexpr std::pair<const char*, const char*> kPurged[] = {
    {"Tender", "receiptId < (SELECT MIN(id) FROM Receipt)"},
    {"Item", "receiptId < (SELECT MIN(id) FROM Receipt)"},
    {"Tender", "receiptId IN (SELECT id FROM Receipt WHERE summaryId = 0 AND uniqueNumber LIKE '20%')"},
    {"Item", "receiptId IN (SELECT id FROM Receipt WHERE summaryId = 0 AND uniqueNumber LIKE '20%')"},
    {"Receipt", "summaryId = 0 AND uniqueNumber LIKE '20%'"},
};

// These keep the day's work independent of the years of history beside it. SQLite uses the first one only for a query
// that spells out the 0, never for one that binds it. Open documents, Ids, dates and numbers are each found through two
// of them, which a damaged file rarely spoils at the same row. Locations are few, and transaction identifiers are read
// newest first from the table itself, which needs no index.
constexpr const char* kLookupIndexes[] = {
    "idx_receipt_open ON Receipt (summaryId) WHERE summaryId = 0",
    "idx_receipt_summary ON Receipt (summaryId)",
    "idx_receipt_number ON Receipt (uniqueNumber)",
    "idx_receipt_uid_nocase ON Receipt (uid COLLATE NOCASE)",
    "idx_receipt_uid_upper ON Receipt (upper(uid))",
    "idx_receipt_date ON Receipt (date)",
    "idx_receipt_number_id ON Receipt (uniqueNumber, id)",
    "idx_receipt_date_id ON Receipt (date, id)",
    "idx_tender_receipt ON Tender (receiptId)",
};

void logFailure(const std::exception& error, std::string_view path)
{
    const auto* failure = dynamic_cast<const SQLite3Error*>(&error);
    LogLocator::get()->log(errc::kSalesDatabase, failure ? failureText(*failure, path) : error.what());
}

/// A row that stays, as a trigger's RAISE(IGNORE) keeps it, would lose its items or payments: nothing is purged then.
void purge(SQLite3Database& database)
{
    try {
        TransactionScope transaction(database);
        for (const auto& [table, condition] : kPurged) {
            const auto purged =
                database.query(fmt::format("SELECT COUNT(*) AS count FROM {} WHERE {}", table, condition))
                    .get<std::int64_t>("count");
            if (database.prepare(fmt::format("DELETE FROM {} WHERE {}", table, condition)).runCounted() != purged)
                throw SkippedRowError(table, SkippedRowError::Change::Removal);
        }
        transaction.commit();
    } catch (const SkippedRowError& error) {
        // The file is open and of use; only the database itself refused.
        LogLocator::get()->log(errc::kUnexpected, error.what());
        UiLocator::get()->notify(
            "Databázu predaja sa pri otvorení nepodarilo vyčistiť, a tak sa z nej nič neodstránilo. Skúsi sa to znova "
            "pri ďalšom otvorení.\r\n"_cp1250 +
            error.what());
    } catch (const SQLite3Error&) {
        // Expected of an old file, which gets its uniqueNumber column only from the upgrade.
    }
}

void seedTable(SQLite3Database& database, std::string_view table, std::initializer_list<std::string> names)
{
    auto insert = database.prepare(fmt::format("INSERT OR IGNORE INTO {} VALUES(?,?)", table));
    int id = 0;
    for (const auto& name : names)
        insert.bind(++id, name).run().reset();
}

void seed(SQLite3Database& database)
{
    TransactionScope transaction(database);
    seedTable(database, "NegativeType",
              {"Vrátenie tovaru"_cp1250, "Zľava"_cp1250, "Odpočítaná záloha"_cp1250, "Výmenný poukaz"_cp1250,
               "Vratné obaly"_cp1250, "Round", "Oprava predaja"});
    seedTable(database, "SpecialReg", {"OOD", "PDP", "CK", "PT", "UD", "ZP", "RND", "TIP"});
    stampIfComplete(database);
    transaction.commit();
}

void createLookupIndexes(SQLite3Database& database)
{
    for (const char* index : kLookupIndexes) {
        try {
            database.exec(fmt::format("CREATE INDEX IF NOT EXISTS {}", index));
        } catch (const SQLite3Error& error) {
            logFailure(error, database.path());  // Without it the database is only slower.
        }
    }
}

void bringIntoShape(SQLite3Database& database)
{
    database.exec("CREATE INDEX IF NOT EXISTS idx_receipt ON Item (receiptId, vat, escSeq)");
    database.exec("PRAGMA journal_mode = wal");
    database.exec("PRAGMA synchronous = FULL");  // A stored sale must survive a power cut.
    database.exec("PRAGMA cache_size = -512");   // KiB. Room for a day; more would only hoard closed ones.
    purge(database);
    if (!database.query("SELECT * FROM SpecialReg").hasRow())
        seed(database);
    upgradeReceiptDatabase(database);
    createLookupIndexes(database);
}

}  // namespace

namespace {

std::string unopenedText(std::string_view path, const std::runtime_error& cause)
{
    const auto* failure = dynamic_cast<const SQLite3Error*>(&cause);
    return "Databázu predaja sa nepodarilo otvoriť ani pripraviť na použitie. "_cp1250 +
           (failure ? failureText(*failure, path) : std::string(cause.what()));
}

}  // namespace

UnopenedDatabaseError::UnopenedDatabaseError(std::string_view path, const std::runtime_error& cause)
    : FmException(errc::kSalesDatabase, unopenedText(path, cause))
{
    const auto* failure = dynamic_cast<const SQLite3Error*>(&cause);
    mayPass_ = !failure || failure->mayPass();
}

std::unique_ptr<SQLite3Database> openReceiptDatabaseOrRaise(std::string_view path,
                                                            std::chrono::milliseconds busyTimeout)
{
    // The sales name customers. SQLite gives its -wal, -shm and -journal files the database's mode.
    std::ignore = platform::createEmptyFile(path, platform::Access::OwnerOnly);
    std::unique_ptr<SQLite3Database> database;
    try {
        // The time-out comes first, because the service that is being replaced may still have the file open.
        database = std::make_unique<SQLite3Database>(
            path, fmt::format("PRAGMA busy_timeout = {};", busyTimeout.count()) + kCreationScript);
    } catch (const std::runtime_error& error) {
        throw UnopenedDatabaseError(path, error);
    }
    try {
        bringIntoShape(*database);
    } catch (const std::runtime_error& error) {
        logFailure(error, path);  // The database is still of use, if not in its best shape.
    }
    database->setBusyTimeout(kUsualBusyTimeout);
    return database;
}

std::unique_ptr<SQLite3Database> openReceiptDatabase(std::string_view path, std::chrono::milliseconds busyTimeout)
{
    try {
        return openReceiptDatabaseOrRaise(path, busyTimeout);
    } catch (const FmException& error) {
        logFailure(error, path);
        return nullptr;
    }
}

}  // namespace nolta::qm3100::dal
