#include "storage/closure/index_checks.h"

#include <algorithm>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "foundation/errors.h"
#include "foundation/log.h"
#include "platform/code_page.h"

namespace nolta::qm3100::dal {
namespace {

constexpr std::int64_t kNoId = std::numeric_limits<std::int64_t>::max();

/// Open documents are listed by an index of their own and by one of every document's closure. A damaged file rarely
/// loses the same row from both, and the table's latest rows are read without either.
constexpr const char* kOpenIndexes[] = {"idx_receipt_open", "idx_receipt_summary"};

/// A table of a document's lines, the index that finds them by their document, and the columns that the index holds,
/// which a query may read from it instead of the table.
struct PartTable {
    const char* table;
    const char* index;
    std::vector<const char*> columns;
};

const PartTable kPartTables[] = {
    {"Item", "idx_receipt", {"receiptId", "vat", "escSeq"}},
    {"Tender", "idx_tender_receipt", {"receiptId"}},
};

/// The indexes that find a document by its Id, each with the condition that it answers on the rows of "entry".
constexpr std::pair<const char*, const char*> kUidIndexes[] = {
    {"idx_receipt_uid_nocase", "entry.uid = ? COLLATE NOCASE"},
    {"idx_receipt_uid_upper", "upper(entry.uid) = upper(?)"},
};

/// Whether the file holds that index. One that it lacks leaves SQLite to read the table itself, which needs no check.
bool hasIndex(SQLite3Database& database, std::string_view index)
{
    return database.query("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?", index).hasRow();
}

std::int64_t countOf(auto&& statement)
{
    return statement.rows().template get<std::int64_t>("count");
}

std::vector<SQLite3Value> joined(std::vector<SQLite3Value> values, const std::vector<SQLite3Value>& more)
{
    values.insert(values.end(), more.begin(), more.end());
    return values;
}

std::int64_t lastClosedId(SQLite3Database& database)
{
    return database
        .query(
            "SELECT IFNULL((SELECT id FROM Receipt NOT INDEXED WHERE summaryId <> 0 ORDER BY id DESC LIMIT 1), 0) "
            "AS id")
        .get<std::int64_t>("id");
}

/// What one index of open documents lists: how many rows, how many of them the table holds open, and how many of those
/// come after `lastClosed`.
struct OpenListing {
    std::int64_t listed;
    std::int64_t open;
    std::int64_t recent;
};

OpenListing listOpenDocuments(SQLite3Database& database, std::string_view index, std::int64_t lastClosed)
{
    // The 0 is spelt out, which the partial index of open documents needs.
    const auto row = database.query(
        fmt::format(
            "SELECT COUNT(*) AS listed, COUNT(*) FILTER (WHERE stored.summaryId = 0) AS open, "
            "COUNT(*) FILTER (WHERE stored.summaryId = 0 AND stored.id > ?) AS recent "
            "FROM Receipt AS entry INDEXED BY {} LEFT JOIN Receipt AS stored NOT INDEXED ON stored.id = entry.id "
            "WHERE entry.summaryId == 0",
            index),
        lastClosed);
    return {row.get<std::int64_t>("listed"), row.get<std::int64_t>("open"), row.get<std::int64_t>("recent")};
}

/// The two indexes list the same rows, or the one that lacks a row of the other is named.
void requireSameOpenDocuments(SQLite3Database& database, std::int64_t listedByFirst, std::int64_t listedBySecond)
{
    const auto common = countOf(database.prepare(
        fmt::format("SELECT COUNT(*) AS count FROM Receipt INDEXED BY {} WHERE summaryId == 0 AND id IN "
                    "(SELECT id FROM Receipt INDEXED BY {} WHERE summaryId == 0)",
                    kOpenIndexes[0], kOpenIndexes[1])));
    if (common != listedBySecond)
        throw DamagedIndexError(database.path(), kOpenIndexes[0]);
    if (common != listedByFirst)
        throw DamagedIndexError(database.path(), kOpenIndexes[1]);
}

/// The id of the row next to the range in the index's order, on the side that `condition` describes, and held against
/// the table, where it must lie outside the range too. Nothing when the range is open there, or no row lies there.
std::optional<std::int64_t> neighbourOf(SQLite3Database& database, const KeyRange& range, const char* index,
                                        const std::string& condition, const std::optional<RangeEnd>& end,
                                        const char* direction)
{
    if (!end)
        return std::nullopt;
    const auto found =
        database.query(fmt::format("SELECT id FROM Receipt INDEXED BY {} WHERE {} ORDER BY Receipt.{} {} LIMIT 1",
                                   index, condition, range.column, direction),
                       end->value);
    if (!found.hasRow())
        return std::nullopt;
    const auto id = found.get<std::int64_t>("id");
    if (!database
             .query(fmt::format("SELECT 1 FROM Receipt NOT INDEXED WHERE Receipt.id = ? AND {}", condition), id,
                    end->value)
             .hasRow())
        throw DamagedIndexError(database.path(), index);
    return id;
}

/// Holds one index of the range against the table, and returns how many rows it lists.
std::int64_t requireSoundRange(SQLite3Database& database, const ReceiptFilter& filter, const KeyRange& range,
                               const char* index)
{
    // Every row that the index lists is the table's, once, with the value that the index gives it.
    const auto listing =
        database
            .prepare(fmt::format("SELECT COUNT(*) AS listed, COUNT(DISTINCT entry.id) AS rowsListed, "
                                 "COUNT(*) FILTER (WHERE stored.{0} IS entry.value) AS held "
                                 "FROM (SELECT Receipt.id AS id, Receipt.{0} AS value FROM Receipt INDEXED BY {1} {2}) "
                                 "AS entry LEFT JOIN Receipt AS stored NOT INDEXED ON stored.id = entry.id",
                                 range.column, index, filter.clause))
            .bindAll(filter.values)
            .rows();
    const auto listed = listing.get<std::int64_t>("listed");
    if (listing.get<std::int64_t>("rowsListed") != listed || listing.get<std::int64_t>("held") != listed)
        throw DamagedIndexError(database.path(), index);

    // And what the table holds of the range where the index's neighbours of it say it lies, the index lists.
    const auto first = neighbourOf(database, range, index, range.before(), range.lower, "DESC").value_or(0);
    const auto last = neighbourOf(database, range, index, range.after(), range.upper, "ASC").value_or(kNoId);
    const auto values = joined(filter.values, {first, last});
    const auto within = fmt::format("{} AND Receipt.id > ? AND Receipt.id < ?", filter.clause);
    const auto byTable = countOf(
        database.prepare(fmt::format("SELECT COUNT(*) AS count FROM Receipt NOT INDEXED {}", within)).bindAll(values));
    const auto byIndex =
        countOf(database.prepare(fmt::format("SELECT COUNT(*) AS count FROM Receipt INDEXED BY {} {}", index, within))
                    .bindAll(values));
    if (byTable != byIndex)
        throw DamagedIndexError(database.path(), index);
    return listed;
}

/// A sale stored late lies in the table far from the dates and numbers around it, where no neighbour shows that an
/// index lost it; the range's other index, which a damaged file rarely spoils at the same row, still lists it.
void requireSameRange(SQLite3Database& database, const ReceiptFilter& filter, const KeyRange& range,
                      std::int64_t listedByFirst, std::int64_t listedBySecond)
{
    const auto common =
        countOf(database
                    .prepare(fmt::format("SELECT COUNT(*) AS count FROM Receipt INDEXED BY {0} {2} AND Receipt.id IN "
                                         "(SELECT Receipt.id FROM Receipt INDEXED BY {1} {2})",
                                         range.indexes[0], range.indexes[1], filter.clause))
                    .bindAll(joined(filter.values, filter.values)));
    if (common != listedBySecond)
        throw DamagedIndexError(database.path(), range.indexes[0]);
    if (common != listedByFirst)
        throw DamagedIndexError(database.path(), range.indexes[1]);
}

std::string sameColumns(const PartTable& part)
{
    std::string same;
    for (const char* column : part.columns)
        same += fmt::format("{0}stored.{1} IS entry.{1}", same.empty() ? "" : " AND ", column);
    return same;
}

/// The row of the lines' table next to the documents' lines in the index's order, on the side that `condition` (on
/// receiptId, with one question mark) describes, and held against the table, where it must lie there too.
std::optional<std::int64_t> neighbourOf(SQLite3Database& database, const PartTable& part, const char* condition,
                                        std::int64_t document, const char* direction)
{
    const auto found = database.query(fmt::format("SELECT rowid AS id FROM {} INDEXED BY {} WHERE receiptId {} ? "
                                                  "ORDER BY receiptId {} LIMIT 1",
                                                  part.table, part.index, condition, direction),
                                      document);
    if (!found.hasRow())
        return std::nullopt;
    const auto id = found.get<std::int64_t>("id");
    if (!database
             .query(
                 fmt::format("SELECT 1 FROM {} NOT INDEXED WHERE rowid = ? AND receiptId {} ?", part.table, condition),
                 id, document)
             .hasRow())
        throw DamagedIndexError(database.path(), part.index, part.table);
    return id;
}

/// Lines are written right after their document, so the lines of the selected documents lie, in the table's own order,
/// between those of the documents before and after them that the index finds. Documents far apart make the table's
/// rows between them many, but never the count wrong.
void requireSoundPart(SQLite3Database& database, const ReceiptFilter& filter, const PartTable& part)
{
    const std::string documents = fmt::format("SELECT Receipt.id FROM Receipt {}", filter.clause);
    const auto span =
        database
            .prepare(
                fmt::format("SELECT MIN(Receipt.id) AS first, MAX(Receipt.id) AS last FROM Receipt {}", filter.clause))
            .bindAll(filter.values)
            .rows();
    if (span.get<std::string>("first").empty())
        return;
    const auto first = neighbourOf(database, part, "<", span.get<std::int64_t>("first"), "DESC").value_or(0);
    const auto last = neighbourOf(database, part, ">", span.get<std::int64_t>("last"), "ASC").value_or(kNoId);

    // Every line that the index lists is the table's, with the values that the index gives it; and those between the
    // neighbours are all that the table holds there.
    const auto listing =
        database
            .prepare(fmt::format("SELECT COUNT(*) FILTER (WHERE NOT ({3})) AS misread, "
                                 "COUNT(*) FILTER (WHERE entry.rowid > ? AND entry.rowid < ?) AS within "
                                 "FROM {0} AS entry INDEXED BY {1} "
                                 "LEFT JOIN {0} AS stored NOT INDEXED ON stored.rowid = entry.rowid "
                                 "WHERE entry.receiptId IN ({2})",
                                 part.table, part.index, documents, sameColumns(part)))
            .bindAll(joined({first, last}, filter.values))
            .rows();
    const auto stored =
        countOf(database
                    .prepare(fmt::format("SELECT COUNT(*) AS count FROM {} NOT INDEXED WHERE rowid > ? AND rowid < ? "
                                         "AND receiptId IN ({})",
                                         part.table, documents))
                    .bindAll(joined({first, last}, filter.values)));
    if (listing.get<std::int64_t>("misread") != 0 || listing.get<std::int64_t>("within") != stored)
        throw DamagedIndexError(database.path(), part.index, part.table);
}

void logDamage(const DamagedIndexError& damage, const std::string& consequence)
{
    LogLocator::get()->log(errc::kSalesDatabase,
                           DamagedIndexError(damage.path(), damage.index(), damage.table(), consequence).what());
}

void logUidDamage(SQLite3Database& database, const char* index)
{
    logDamage(DamagedIndexError(database.path(), index),
              "Id sa preto hľadalo cez oba indexy a overilo v tabuľke."_cp1250);
}

/// The numbers of the documents that the index lists under the Id and the table confirms, and whether it listed any
/// that the table does not hold under it.
std::pair<std::set<std::string>, bool> holdersListedBy(SQLite3Database& database, const char* index,
                                                       const char* condition, std::string_view uid)
{
    auto rows =
        database.query(fmt::format("SELECT stored.id IS NOT NULL AND stored.uid = ? COLLATE NOCASE AS held, "
                                   "IFNULL(stored.uniqueNumber, '') AS number FROM Receipt AS entry INDEXED BY {} "
                                   "LEFT JOIN Receipt AS stored NOT INDEXED ON stored.id = entry.id WHERE {}",
                                   index, condition),
                       uid, uid);
    std::set<std::string> holders;
    bool isMisread = false;
    for (; rows.hasRow(); rows.next()) {
        if (rows.get<bool>("held"))
            holders.insert(rows.get<std::string>("number"));
        else
            isMisread = true;
    }
    return {holders, isMisread};
}

}  // namespace

std::int64_t countOpenDocuments(SQLite3Database& database)
{
    const auto lastClosed = lastClosedId(database);
    const auto stored = countOf(database.prepare(
        "SELECT COUNT(*) AS count FROM Receipt NOT INDEXED WHERE id > ? AND summaryId = 0", lastClosed));
    std::optional<std::int64_t> listed[std::size(kOpenIndexes)];
    for (std::size_t i = 0; i < std::size(kOpenIndexes); ++i) {
        if (!hasIndex(database, kOpenIndexes[i]))
            continue;
        const OpenListing listing = listOpenDocuments(database, kOpenIndexes[i], lastClosed);
        if (listing.open != listing.listed || listing.recent != stored)
            throw DamagedIndexError(database.path(), kOpenIndexes[i]);
        listed[i] = listing.listed;
    }
    if (listed[0] && listed[1])
        requireSameOpenDocuments(database, *listed[0], *listed[1]);
    if (const auto& any = listed[0] ? listed[0] : listed[1])
        return *any;
    // SQLite then reads the table itself.
    return countOf(database.prepare("SELECT COUNT(*) AS count FROM Receipt NOT INDEXED WHERE summaryId = 0"));
}

bool holdsOpenDocument(SQLite3Database& database)
{
    // The latest row is open whenever any row after the last closed one is.
    std::string holds = "(SELECT summaryId = 0 FROM Receipt NOT INDEXED ORDER BY id DESC LIMIT 1)";
    for (const char* index : kOpenIndexes) {
        if (hasIndex(database, index)) {
            holds += fmt::format(
                " OR EXISTS (SELECT 1 FROM Receipt AS entry INDEXED BY {} JOIN Receipt AS stored NOT INDEXED "
                "ON stored.id = entry.id WHERE entry.summaryId == 0 AND stored.summaryId = 0)",
                index);
        }
    }
    return database.query(fmt::format("SELECT IFNULL({}, 0) AS holds", holds)).get<bool>("holds");
}

void requireSoundSelection(SQLite3Database& database, const ReceiptFilter& filter)
{
    for (const KeyRange& range : filter.ranges) {
        std::optional<std::int64_t> listed[std::tuple_size_v<decltype(range.indexes)>];
        for (std::size_t i = 0; i < range.indexes.size(); ++i) {
            if (hasIndex(database, range.indexes[i]))
                listed[i] = requireSoundRange(database, filter, range, range.indexes[i]);
        }
        if (listed[0] && listed[1])
            requireSameRange(database, filter, range, *listed[0], *listed[1]);
    }
}

void requireSoundParts(SQLite3Database& database, const ReceiptFilter& filter)
{
    for (const PartTable& part : kPartTables) {
        if (hasIndex(database, part.index))
            requireSoundPart(database, filter, part);
    }
}

std::vector<std::int64_t> storedIds(SQLite3Database& database, const ReceiptFilter& filter)
{
    std::string table = "Receipt";
    try {
        requireSoundSelection(database, filter);
    } catch (const DamagedIndexError& damage) {
        logDamage(damage, "Doklady sa preto hľadali v celej tabuľke."_cp1250);
        table = "Receipt NOT INDEXED";
    }
    auto rows = database.prepare(fmt::format("SELECT Receipt.id AS id FROM {} {}", table, filter.clause))
                    .bindAll(filter.values)
                    .rows();
    std::vector<std::int64_t> ids;
    for (; rows.hasRow(); rows.next())
        ids.push_back(rows.get<std::int64_t>("id"));
    return ids;
}

std::optional<std::string> lastStoredNumber(SQLite3Database& database)
{
    const auto numberOf = [](const SQLite3ResultSet& row) {
        const std::string number = row.get<std::string>("number");
        return number.empty() ? std::nullopt : std::optional(number);
    };
    // The highest that each index lists, and whether the table holds that number in that row.
    std::vector<std::pair<const char*, std::optional<std::string>>> listed;
    bool isHeld = true;
    for (const char* index : kNumberIndexes) {
        if (!hasIndex(database, index))
            continue;
        const auto row = database.query(fmt::format(
            "SELECT IFNULL(entry.uniqueNumber, '') AS number, stored.uniqueNumber IS entry.uniqueNumber AS held "
            "FROM (SELECT 1) LEFT JOIN (SELECT id, uniqueNumber FROM Receipt INDEXED BY {} WHERE uniqueNumber IS NOT "
            "NULL ORDER BY uniqueNumber DESC LIMIT 1) AS entry LEFT JOIN Receipt AS stored NOT INDEXED "
            "ON stored.id = entry.id",
            index));
        isHeld = isHeld && row.get<bool>("held");
        listed.emplace_back(index, numberOf(row));
    }
    if (isHeld && !listed.empty() &&
        std::ranges::all_of(listed, [&](const auto& entry) { return entry.second == listed.front().second; }))
        return listed.front().second;

    const auto last = numberOf(database.query(
        "SELECT IFNULL(MAX(uniqueNumber), '') AS number FROM Receipt NOT INDEXED WHERE uniqueNumber IS NOT NULL"));
    for (const auto& [index, number] : listed) {
        if (number != last)
            logDamage(DamagedIndexError(database.path(), index), "Doklady sa preto hľadali v celej tabuľke."_cp1250);
    }
    return last;
}

std::optional<std::string> otherHolderOfUid(SQLite3Database& database, std::string_view uid,
                                            std::string_view uniqueNumber)
{
    std::vector<std::pair<const char*, std::set<std::string>>> listings;
    std::set<std::string> holders;
    for (const auto& [index, condition] : kUidIndexes) {
        if (!hasIndex(database, index))
            continue;
        auto [listed, isMisread] = holdersListedBy(database, index, condition, uid);
        if (isMisread)
            logUidDamage(database, index);
        holders.insert(listed.begin(), listed.end());
        listings.emplace_back(index, std::move(listed));
    }
    for (const auto& [index, listed] : listings) {
        if (listed != holders)
            logUidDamage(database, index);
    }
    if (listings.empty()) {
        auto rows = database.query(
            "SELECT IFNULL(uniqueNumber, '') AS number FROM Receipt NOT INDEXED WHERE uid = ? COLLATE NOCASE", uid);
        for (; rows.hasRow(); rows.next())
            holders.insert(rows.get<std::string>("number"));
    }
    holders.erase(std::string(uniqueNumber));
    return holders.empty() ? std::nullopt : std::optional(*holders.begin());
}

}  // namespace nolta::qm3100::dal
