/*
 * Adds up stored documents into the figures of a closure or of one document's report.
 * computeClosure settles a filter for the kind, has the indexes behind it checked, and wraps it in
 * a Selection that the read functions query in turn, each filling its own part of the shared
 * ClosureFigures. Some of them build on what earlier ones stored there, so their order counts.
 * Writing comes last and for a daily closure alone: a new DailySummary row, whose id is then put
 * on all open documents.
 */
#include "storage/closure/computation.h"

#include <charconv>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "storage/closure/index_checks.h"
#include "storage/closure/receipt_filter.h"
#include "storage/sale_record.h"
#include "storage/schema/item_codes.h"
#include "storage/stored_time.h"

namespace nolta::qm3100::dal {
namespace {

// These two slots, 32767 and 32766, lie far above the 1 to 6 of the taxed levels, so they cannot
// collide with them.
constexpr std::int16_t kVatFreeSlot = std::numeric_limits<std::int16_t>::max();
constexpr std::int16_t kInvoiceRoundingSlot = kVatFreeSlot - 1;

/// The Receipt columns of a taxed VAT level.
struct VatColumns {
    std::int16_t slot;
    const char* rate;
    const char* tax;
    const char* base;
};

// The slot also ends the name of a result column in readVat (gross1, gross2 and so on), so it must
// be unique in this table.
constexpr VatColumns kVatColumns[] = {
    {1, "vatb", "bva", "tbb"},    {2, "vatr", "rva", "tbr"},    {3, "vat3", "va3", "tb3"},
    {4, "vat1o", "va1o", "tb1o"}, {5, "vat2o", "va2o", "tb2o"}, {6, "vat3o", "va3o", "tb3o"},
};

/// Some of the stored documents, to be asked for their sums.
class Selection {
public:
    Selection(SQLite3Database& database, ReceiptFilter filter) : database_(database), filter_(std::move(filter)) {}

    /// Runs `head`, the filter's WHERE clause and `tail` as one query. Joins are written as CROSS JOIN, which makes
    /// SQLite start from the few selected documents and not from the items of all years.
    SQLite3ResultSet query(std::string_view head, std::string_view tail = {}) const
    {
        // The filter's clause comes between head and tail, so a tail goes on with AND, or with
        // GROUP BY or ORDER BY. Only the filter's values are bound: a question mark in head or
        // tail would shift them.
        return database_.prepare(fmt::format("{} {} {}", head, filter_.clause, tail)).bindAll(filter_.values).rows();
    }

private:
    SQLite3Database& database_;
    ReceiptFilter filter_;
};

ClosureBound boundOf(const std::tm& date, const std::string& uniqueNumber)
{
    constexpr std::size_t kDateDigits = 6;
    constexpr std::size_t kFullLength = 11;
    std::uint32_t number = 0;
    // The number follows six leading digits: "24010100042" gives 42. A shorter text, such as the
    // empty one of a document without a number, leaves 0, and so does a value too large for 32
    // bits.
    if (uniqueNumber.size() >= kFullLength)
        std::from_chars(uniqueNumber.data() + kDateDigits, uniqueNumber.data() + uniqueNumber.size(), number);
    return {date, number, uniqueNumber};
}

/// Each end is one document, with its own number and time: the lowest number, and the highest. The + keeps SQLite
/// from walking the index of all numbers for the few that are selected. Tells whether any document is selected.
bool readRange(const Selection& documents, ClosureFigures& figures)
{
    const auto end = [&](const char* order) {
        // The IS NULL term is not given the direction, so documents without a number come last
        // both ways and become an end only when no selected document has one. Equal numbers are
        // settled by date and then by id.
        return documents.query("SELECT date, uniqueNumber FROM Receipt",
                               fmt::format("ORDER BY uniqueNumber IS NULL, +uniqueNumber {0}, date {0}, Receipt.id {0} "
                                           "LIMIT 1",
                                           order));
    };
    const auto first = end("ASC");
    if (!first.hasRow())
        return false;
    const auto last = end("DESC");
    figures.from = boundOf(first.get<std::tm>("date"), first.get<std::string>("uniqueNumber"));
    figures.to = boundOf(last.get<std::tm>("date"), last.get<std::string>("uniqueNumber"));
    return true;
}

void readSales(const Selection& documents, ClosureFigures& figures)
{
    // Each amount is rounded before it is added, so the sum is that of whole cents: twice 1.004
    // gives 2.00, where rounding the sum would give 2.01. Type N is counted here, though most of
    // the other sums leave it out.
    auto row = documents.query("SELECT type, COUNT(*) AS count, SUM(ROUND(amount, 2)) AS amount FROM Receipt",
                               "AND type IS NOT NULL GROUP BY type");
    for (; row.hasRow(); row.next())
        figures.dailySales[row.get<char>("type")] = {row.get<std::uint32_t>("count"), row.get<double>("amount")};
}

void readMovements(const Selection& documents, ClosureFigures& figures)
{
    // The key joins type and tag, so type V with tag 1 is found under "V1". The join yields a row
    // for each tender, so the count is of tenders: a document with two of the same tag counts
    // twice.
    auto row = documents.query(
        "SELECT type || tag AS idType, COUNT(*) AS count, SUM(ROUND(value, 2)) AS amount "
        "FROM Receipt CROSS JOIN Tender ON Tender.receiptId = Receipt.id",
        "AND type IN ('V', 'v') GROUP BY type, tag");
    for (; row.hasRow(); row.next()) {
        figures.movementsByPayment[row.get<std::string>("idType")] = {row.get<std::uint32_t>("count"),
                                                                      row.get<double>("amount")};
    }
}

/// Levels that share a rate share an entry, which keeps the slot it was given last: so the order matters.
void listConfiguredRates(const std::array<std::uint16_t, 7>& vatRates, ClosureFigures& figures)
{
    // Pairs of a zero-based index into vatRates and a slot. Index 2 gets the VAT-free slot and
    // comes after index 3. If indexes 0 and 3 both hold the same rate, slot 1 is passed first and
    // slot 3 last.
    const std::pair<std::size_t, std::int16_t> levelSlots[] = {{0, 1}, {1, 2}, {3, 3}, {2, kVatFreeSlot},
                                                               {4, 4}, {5, 5}, {6, 6}};
    for (const auto& [level, slot] : levelSlots)
        addVatTotals(figures, vatRates[level], 0, 0, slot);
}

/// Documents keep the rates of their day, so there is a row for each set of rates that was ever in force.
void readVat(const Selection& documents, ClosureFigures& figures)
{
    std::string sums;
    // For slot 1 this adds ", vatb, SUM(bva) AS bva, SUM(bva + tbb) AS gross1". The rate may stand
    // bare because the query groups by it.
    for (const auto& level : kVatColumns)
        sums += fmt::format(", {0}, SUM({1}) AS {1}, SUM({1} + {2}) AS gross{3}", level.rate, level.tax, level.base,
                            level.slot);

    // The OR chain is true when at least one base or the free amount is not zero, so documents
    // without any are skipped. A rate column added to kVatColumns must also be added to the GROUP
    // BY, and its base to this chain.
    auto row = documents.query(fmt::format("SELECT SUM(tfa) AS freeAmount{} FROM Receipt", sums),
                               "AND type NOT IN ('B', 'N') AND (tbb OR tbr OR tfa OR tb3 OR tb1o OR tb2o OR tb3o) "
                               "GROUP BY vatb, vatr, vat3, vat1o, vat2o, vat3o");
    for (; row.hasRow(); row.next()) {
        addVatTotals(figures, 0, row.get<double>("freeAmount"), 0, kVatFreeSlot);
        for (const auto& level : kVatColumns) {
            addVatTotals(figures, row.get<double>(level.rate), row.get<double>(fmt::format("gross{}", level.slot)),
                         row.get<double>(level.tax), level.slot);
        }
    }
}

void readPackagingAndRounding(const Selection& documents, ClosureFigures& figures)
{
    // Without GROUP BY the aggregates always give exactly one row, even when no line matches, so
    // there is no loop. Type b feeds the receipt's rounding and type B the invoice's.
    const auto row = documents.query(
        R"sql(SELECT SUM(Item.amount) FILTER (WHERE escSeq IN ('7NNN', '7NON')) AS sale,
                     SUM(Item.amount) FILTER (WHERE escSeq IN ('8ANN', '8AON')) AS buyback,
                     COUNT(*) FILTER (WHERE escSeq IN ('8ANN', '8AON')) AS buybackLines,
                     SUM(Item.amount) FILTER (WHERE escSeq = '3NNC' AND type = 'b') AS receiptPlus,
                     SUM(Item.amount) FILTER (WHERE escSeq = '6ANC' AND type = 'b') AS receiptMinus,
                     SUM(Item.amount) FILTER (WHERE escSeq = '3NNC' AND type = 'B') AS invoicePlus,
                     SUM(Item.amount) FILTER (WHERE escSeq = '6ANC' AND type = 'B') AS invoiceMinus
              FROM Receipt CROSS JOIN Item ON Item.receiptId = Receipt.id)sql",
        "AND type != 'N'");
    figures.packagingSale = row.get<double>("sale");
    figures.packagingBuyback = row.get<double>("buyback");
    figures.packagingBuybackLines = row.get<int>("buybackLines");
    figures.receiptRoundingPlus = row.get<double>("receiptPlus");
    figures.receiptRoundingMinus = row.get<double>("receiptMinus");
    figures.invoiceRoundingPlus = row.get<double>("invoicePlus");
    figures.invoiceRoundingMinus = row.get<double>("invoiceMinus");
    // The minus sums are added, not subtracted, so they must carry their own sign: 0.05 and -0.02
    // give 0.03.
    figures.receiptRounding = figures.receiptRoundingPlus + figures.receiptRoundingMinus;
    figures.invoiceRounding = figures.invoiceRoundingPlus + figures.invoiceRoundingMinus;
}

double invoiceTotal(const Selection& documents)
{
    return documents.query("SELECT SUM(ROUND(amount, 2)) AS amount FROM Receipt", "AND type = 'B'")
        .get<double>("amount");
}

void readPayments(const Selection& documents, ClosureFigures& figures)
{
    // Only type N is left out, so the tenders of movements (V and v) count here as well as in
    // readMovements.
    auto row = documents.query(
        "SELECT tag, SUM(value) AS amount FROM Receipt CROSS JOIN Tender ON Tender.receiptId = Receipt.id",
        "AND type != 'N' GROUP BY tag");
    for (; row.hasRow(); row.next())
        figures.payments[row.get<std::int16_t>("tag")] = row.get<double>("amount");
}

void readSpecialRegisters(const Selection& documents, ClosureFigures& figures)
{
    // Lines without a special register find no partner in the join and drop out.
    auto row = documents.query(
        "SELECT SpecialReg.name AS name, SUM(Item.amount) AS amount "
        "FROM Receipt CROSS JOIN Item ON Item.receiptId = Receipt.id "
        "CROSS JOIN SpecialReg ON SpecialReg.id = specialRegId",
        "AND type = 'b' GROUP BY SpecialReg.id");
    for (; row.hasRow(); row.next())
        figures.specialRegulations[row.get<std::string>("name")] = row.get<double>("amount");
}

void readNegativeItems(const Selection& documents, ClosureFigures& figures)
{
    auto row = documents.query(
        "SELECT repair, negativeTypeId, NegativeType.name AS name, COUNT(*) AS count, SUM(Item.amount) AS amount "
        "FROM Receipt CROSS JOIN Item ON Item.receiptId = Receipt.id "
        "CROSS JOIN NegativeType ON NegativeType.id = negativeTypeId",
        "AND type != 'N' GROUP BY repair, negativeTypeId");
    for (; row.hasRow(); row.next()) {
        // Repairs are kept apart from other negative lines. Totals are keyed by name but the rows
        // by type id, so they are added up: two types of one name with 2 and 1 lines give a count
        // of 3, and the id of the row read last stays.
        auto& totals = row.get<bool>("repair") ? figures.repairItems : figures.negativeItems;
        auto& total = totals[row.get<std::string>("name")];
        total.count += row.get<int>("count");
        total.amount += row.get<double>("amount");
        total.negativeType = row.get<int>("negativeTypeId");
    }
}

void readAmounts(const Selection& documents, ClosureFigures& figures)
{
    readVat(documents, figures);
    readPackagingAndRounding(documents, figures);
    // Needs invoiceRounding, which readPackagingAndRounding sets, so that call must come first. A
    // total of 120.03 with a rounding of 0.03 gives 120.00.
    figures.invoicePayments = invoiceTotal(documents) - figures.invoiceRounding;
    readPayments(documents, figures);
    readSpecialRegisters(documents, figures);
    readNegativeItems(documents, figures);
}

// The flag matters for receipts and invoice payments alone. A type without a case gives an empty
// text.
std::string billTypeOf(char type, bool isParagon)
{
    switch (type) {
    case letter::kReceipt:
        return isParagon ? "PPD" : "PD";
    case letter::kInvoicePayment:
        return isParagon ? "PUF" : "UF";
    case letter::kDeposit:
        return "VK";
    case letter::kWithdrawal:
        return "VY";
    default:
        return "";
    }
}

void describeDocument(const SQLite3ResultSet& row, ClosureFigures& figures)
{
    figures.uid = row.get<std::string>("uid");
    figures.okp = row.get<std::string>("okp");
    figures.uniqueNumber = row.get<std::string>("uniqueNumber");
    figures.number = row.get<int>("number");
    figures.amount = row.get<double>("amount");
    figures.round = row.get<double>("rnd") + row.get<double>("rndNeg");
    figures.date = row.get<std::tm>("date");
    figures.dateReg = row.get<std::tm>("dateReg");
    figures.mailAddr = row.get<std::string>("mailAddr");
    figures.transactionId = row.get<std::string>("transactionId");
    figures.billType = billTypeOf(row.get<char>("type"), row.get<bool>("isParagon"));
}

void describeSingleDocument(SQLite3Database& database, std::int64_t id, ClosureFigures& figures)
{
    const auto row = database.query("SELECT * FROM Receipt WHERE id = ?", id);
    // Must come before the branch below, which reads the figures.round that this call sets.
    describeDocument(row, figures);
    if (row.get<char>("type") == letter::kInvoicePayment) {  // The VAT and register sums leave invoices out.
        addVatTotals(figures, 0, figures.round, 0, kInvoiceRoundingSlot);
        figures.specialRegulations[kRoundingRegister] = figures.round;
    }
}

/// A POS may use an identifier twice; the newest valid document is then the one it means. Its transaction identifier
/// is read from the table itself, newest first: an index would have to be checked against every row after the one it
/// found, which costs as much.
std::optional<std::int64_t> findSingleDocument(SQLite3Database& database, ClosureKind kind, const ReceiptFilter& filter)
{
    std::string table = "Receipt NOT INDEXED";
    // A search by number may use an index, so the index is first held against the table; a damaged
    // one ends the computation with an exception.
    if (kind == ClosureKind::DocumentByNumber) {
        requireSoundSelection(database, filter);
        table = "Receipt";
    }
    // Type N is ruled out before the newest is picked: if id 12 is of type N and id 10 is not, 10
    // is returned.
    const auto row =
        database
            .prepare(fmt::format("SELECT Receipt.id AS id FROM {} {} AND type != 'N' ORDER BY Receipt.id DESC LIMIT 1",
                                 table, filter.clause))
            .bindAll(filter.values)
            .rows();
    return row.hasRow() ? std::optional(row.get<std::int64_t>("id")) : std::nullopt;
}

std::int64_t nextCloseNumber(SQLite3Database& database)
{
    return database.query("SELECT MAX(id) AS lastNumber FROM DailySummary").get<std::int64_t>("lastNumber") + 1;
}

/// Returns the closure's number. What it closes must be what it counted: a document left open would be counted again
/// by the next day's closure.
std::int64_t closeOpenDocuments(SQLite3Database& database, std::int64_t open)
{
    // The row is inserted first because its id is what the documents are marked with. If the count
    // below differs, say 4 marked where 5 were counted, the exception leaves it to the caller's
    // transaction to undo both statements.
    const auto number =
        database.prepare("INSERT INTO DailySummary (date) VALUES(?)", storedTimeNow()).insertRow("DailySummary");
    if (database.prepare("UPDATE Receipt SET summaryId = ? WHERE summaryId == 0", number).runCounted() != open)
        throw SkippedRowError("Receipt");
    return number;
}

}  // namespace

ClosureFigures computeClosure(SQLite3Database& database, ClosureKind kind, const be::Interval& interval,
                              const std::array<std::uint16_t, 7>& vatRates)
{
    ClosureFigures figures;
    figures.kind = kind;
    // A forecast of the next number, which a daily closure replaces with the id that it was really
    // given.
    figures.dailyCloseNumber = nextCloseNumber(database);

    const bool selectsOpenDocuments = kind == ClosureKind::Daily || kind == ClosureKind::Intermediate;
    const bool selectsOneDocument = kind == ClosureKind::DocumentByNumber || kind == ClosureKind::DocumentByTransaction;
    // Also holds the indexes of open documents against the table and throws when they disagree,
    // which is why these kinds skip requireSoundSelection below. For other kinds the 0 is not
    // used.
    const std::int64_t open = selectsOpenDocuments ? countOpenDocuments(database) : 0;

    ReceiptFilter filter = buildReceiptFilter(kind, interval);
    std::optional<std::int64_t> single;
    if (selectsOneDocument) {
        single = findSingleDocument(database, kind, filter);
        if (!single)
            return figures;
        // The identifier may match several documents, so from here on the filter is narrowed to
        // the one that was picked.
        filter = documentFilter(*single);
    } else if (!selectsOpenDocuments) {
        requireSoundSelection(database, filter);
    }
    // Checks the lines of exactly the documents to be summed, so it must follow the last change of
    // the filter and precede the move into the Selection.
    requireSoundParts(database, filter);

    const Selection documents(database, std::move(filter));
    // With nothing selected, the figures hold just the kind and the forecast number: no rates are
    // listed, and a daily closure writes nothing.
    if (!readRange(documents, figures))
        return figures;
    readSales(documents, figures);
    readMovements(documents, figures);
    // Must run before readAmounts, which passes slots for the same rates again; swapped, a shared
    // entry could end with another slot.
    listConfiguredRates(vatRates, figures);
    readAmounts(documents, figures);
    if (single)
        describeSingleDocument(database, *single, figures);

    // Marking changes the summaryId by which open documents are known, so all sums are read before
    // it. An exception in any earlier step also leaves nothing written.
    if (kind == ClosureKind::Daily)
        figures.dailyCloseNumber = closeOpenDocuments(database, open);
    return figures;
}

}  // namespace nolta::qm3100::dal
