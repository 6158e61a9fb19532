#include "storage/schema/upgrade.h"

#include <algorithm>
#include <span>

#include <fmt/format.h>

#include "foundation/user_interface.h"
#include "platform/code_page.h"
#include "storage/failure_text.h"

namespace nolta::qm3100::dal {
namespace {

struct Column {
    const char* table;
    const char* name;
    const char* declaration;
};

constexpr const char* kAmount = "REAL NOT NULL DEFAULT 0";

constexpr Column kVersion1Columns[] = {
    {"Receipt", "transactionId", "TEXT"},
    {"Receipt", "okp", "TEXT"},
    {"Item", "name", "TEXT"},
    {"Item", "quantity", "REAL"},
    {"Item", "mj", "TEXT"},
    {"Receipt", "uid", "TEXT"},
    {"Receipt", "errCode", "INT DEFAULT 1"},  // Not a new table's -999: the documents already stored must count.
    {"Receipt", "uniqueNumber", "TEXT DEFAULT ''"},
    {"Receipt", "chduId", "TEXT DEFAULT NULL"},
    {"Receipt", "rnd", kAmount},
    {"Receipt", "bva", kAmount},
    {"Receipt", "rva", kAmount},
    {"Receipt", "tfa", kAmount},
    {"Receipt", "tbb", kAmount},
    {"Receipt", "tbr", kAmount},
    {"Receipt", "vatb", kAmount},
    {"Receipt", "vatr", kAmount},
    {"Receipt", "dateReg", "DATE DEFAULT NULL"},
    {"Receipt", "mailAddr", "TEXT DEFAULT NULL"},
};

constexpr Column kVersion2Columns[] = {
    {"Item", "repair", "INT NOT NULL DEFAULT 0"},
    {"Receipt", "rndNeg", kAmount},
    {"Receipt", "vat3", kAmount},
    {"Receipt", "va3", kAmount},
    {"Receipt", "tb3", kAmount},
    {"Receipt", "vat1o", kAmount},
    {"Receipt", "va1o", kAmount},
    {"Receipt", "tb1o", kAmount},
    {"Receipt", "vat2o", kAmount},
    {"Receipt", "va2o", kAmount},
    {"Receipt", "tb2o", kAmount},
    {"Receipt", "vat3o", kAmount},
    {"Receipt", "va3o", kAmount},
    {"Receipt", "tb3o", kAmount},
    {"Receipt", "vo", kAmount},
    {"Receipt", "voNeg", kAmount},
    {"Receipt", "tip", kAmount},
};

/// One of the two VAT levels of version 1: its Receipt columns, and how the codes of its items begin.
struct VatLevel {
    const char* rate;
    const char* base;
    const char* tax;
    char sale;
    char negative;
};

constexpr VatLevel kBasicLevel{"vatb", "tbb", "bva", '1', '4'};
constexpr VatLevel kReducedLevel{"vatr", "tbr", "rva", '2', '5'};

void warnOperator(SQLite3Database& database, const std::string& text, const SQLite3Error& error)
{
    UiLocator::get()->notify(text + "\r\n" + failureText(error, database.path()));
}

bool hasColumn(SQLite3Database& database, const Column& column)
{
    return database
        .query("SELECT 1 FROM pragma_table_xinfo(?) WHERE name = ? COLLATE NOCASE", column.table, column.name)
        .hasRow();
}

/// Tells whether the table has the column afterwards.
bool addColumnIfMissing(SQLite3Database& database, const Column& column)
{
    try {
        if (!hasColumn(database, column))
            database.exec(
                fmt::format("ALTER TABLE {} ADD COLUMN {} {}", column.table, column.name, column.declaration));
        return true;
    } catch (const SQLite3Error& error) {
        warnOperator(database,
                     "Chyba pri pridávaní stĺpca "_cp1250 + column.name + " do tabuľky "_cp1250 + column.table, error);
        return false;
    }
}

bool addColumns(SQLite3Database& database, std::span<const Column> columns)
{
    bool complete = true;
    for (const auto& column : columns)
        complete &= addColumnIfMissing(database, column);
    return complete;
}

void stamp(SQLite3Database& database, int version)
{
    database.exec(fmt::format("PRAGMA user_version = {}", version));
}

void addLateSeedRows(SQLite3Database& database)
{
    database.exec(R"sql(
        INSERT OR IGNORE INTO SpecialReg SELECT 7, 'RND' WHERE 'RND' NOT IN (SELECT name FROM SpecialReg);
        INSERT OR IGNORE INTO SpecialReg SELECT 8, 'TIP' WHERE 'TIP' NOT IN (SELECT name FROM SpecialReg);
        INSERT OR IGNORE INTO NegativeType VALUES (6, 'Round'), (7, 'Oprava predaja');)sql");
}

void fillRegistration(SQLite3Database& database)
{
    database.exec(R"sql(
        UPDATE Receipt SET dateReg = COALESCE(NULLIF(dateReg, ''), date),
                           transactionId = COALESCE(NULLIF(transactionId, ''), uniqueNumber)
        WHERE tbb = 0 AND tbr = 0 AND tfa = 0 AND uid != '' AND errCode = 1)sql");
}

void fillRate(SQLite3Database& database, const VatLevel& level)
{
    const auto items = fmt::format("FROM Item WHERE receiptId = Receipt.id AND substr(escSeq, 1, 1) IN ('{}', '{}')",
                                   level.sale, level.negative);
    database.exec(
        fmt::format("UPDATE Receipt SET {0} = (SELECT MIN(vat) {1}) WHERE type = 'b' AND EXISTS (SELECT 1 {1})",
                    level.rate, items));
}

void fillBaseAndTax(SQLite3Database& database, const VatLevel& level)
{
    const auto items = fmt::format("FROM Item WHERE receiptId = Receipt.id AND vat = Receipt.{}", level.rate);
    const auto tax = fmt::format("ROUND(SUM(Item.amount) * Receipt.{0} / (100 + Receipt.{0}), 2)", level.rate);
    database.exec(
        fmt::format("UPDATE Receipt SET ({0}, {1}) = (SELECT SUM(Item.amount) - {2}, {2} {3}) "
                    "WHERE type = 'b' AND {0} = 0 AND EXISTS (SELECT 1 {3} AND vat != 0)",
                    level.base, level.tax, tax, items));
}

void fillVatFreeAmount(SQLite3Database& database)
{
    database.exec(R"sql(
        UPDATE Receipt SET tfa = (SELECT SUM(Item.amount) FROM Item WHERE receiptId = Receipt.id AND vat = 0)
        WHERE type = 'b' AND tfa = 0 AND EXISTS (
            SELECT 1 FROM Item WHERE receiptId = Receipt.id AND vat = 0 AND escSeq NOT IN ('3NNC', '6ANC')))sql");
}

/// Works out from their items what version 0 did not keep with its documents. It can be repeated safely.
void migrateReceiptsToVersion1(SQLite3Database& database)
{
    fillRegistration(database);  // First, because it knows an old document by its empty VAT figures.
    for (const auto& level : {kReducedLevel, kBasicLevel})
        fillRate(database, level);
    for (const auto& level : {kBasicLevel, kReducedLevel})
        fillBaseAndTax(database, level);
    fillVatFreeAmount(database);
}

/// Tells whether the file's contents are at version 1, even if writing that number failed.
bool upgradeToVersion1(SQLite3Database& database)
{
    const bool hasAllColumns = addColumns(database, kVersion1Columns);
    bool upgraded = false;
    try {
        migrateReceiptsToVersion1(database);
        upgraded = hasAllColumns;
        if (upgraded)
            stamp(database, 1);
    } catch (const SQLite3Error& error) {
        warnOperator(database, "Chyba pri konverzie DTB Receipt(UPDATE) verzia 0 >> verzia 1", error);
    }
    return upgraded;
}

void upgradeToVersion2(SQLite3Database& database)
{
    try {
        if (addColumns(database, kVersion2Columns))
            stamp(database, 2);
    } catch (const SQLite3Error& error) {
        warnOperator(database, "Chyba pri konverzie DTB Receipt(ALTER) verzia 1 >> verzia 2", error);
    }
}

}  // namespace

void upgradeReceiptDatabase(SQLite3Database& database)
{
    addLateSeedRows(database);
    int version = database.query("PRAGMA user_version").get<int>("user_version");
    if (version == 0 && upgradeToVersion1(database))
        version = 1;
    if (version == 1)
        upgradeToVersion2(database);
}

void stampIfComplete(SQLite3Database& database)
{
    const auto isPresent = [&](const Column& column) { return hasColumn(database, column); };
    if (std::ranges::all_of(kVersion1Columns, isPresent) && std::ranges::all_of(kVersion2Columns, isPresent))
        stamp(database, 2);
}

}  // namespace nolta::qm3100::dal
