/*
 * Stores one sale as a Receipt row followed by its Tender and Item rows. The Receipt row goes
 * first because its new id ties the other rows to it. On the way in, tenders are rounded to cents,
 * and item codes are adapted to the seller's VAT status and decoded into the marks stored beside
 * them. An exception halfway leaves the earlier inserts for the caller's transaction to undo.
 */
#include "storage/receipt_store.h"

#include <cmath>

#include <fmt/format.h>

#include "foundation/text.h"
#include "storage/schema/item_codes.h"
#include "storage/stored_time.h"

namespace nolta::qm3100::dal {
namespace {

constexpr int kCashTag = 1;
constexpr std::size_t kItemCodeLength = 4;

// An item code's first character tells the VAT level and the sign.
constexpr std::string_view kSaleKinds = "123G";
constexpr std::string_view kNegativeKinds = "456H";
// One kind from each set above: 3 is the sale and 6 the negative item of the VAT-free level.
constexpr std::string_view kVatFreeKinds = "36";

using Field = std::pair<std::string_view, SQLite3Value>;

// Builds the column list and the placeholders from the same fields, so their number and order
// always agree: columns a and b give "(a,b) VALUES(?,?)". Names become part of the SQL text, while
// values are bound.
std::int64_t insertFields(SQLite3Database& database, std::string_view table, std::initializer_list<Field> fields)
{
    std::vector<std::string_view> columns;
    std::vector<SQLite3Value> values;
    for (const auto& [column, value] : fields) {
        columns.push_back(column);
        values.push_back(value);
    }
    const auto sql = fmt::format("INSERT INTO {}({}) VALUES({})", table, fmt::join(columns, ","),
                                 fmt::join(std::string(values.size(), '?'), ","));
    return database.prepare(sql).bindAll(values).insertRow(table);
}

std::int64_t insertReceipt(SQLite3Database& database, const SaleRecord& sale, const SaleContext& context)
{
    // The clock is read once, when the lambda is made, so a registered sale that brings neither
    // time gets the same date and dateReg.
    const auto stored = [now = storedTimeNow()](const std::optional<std::tm>& time) {
        return time ? formatTime(*time, kStoredTimeFormat) : now;
    };
    const auto& rates = context.rates;
    // clang-format off
    return insertFields(database, "Receipt", {
        {"chduId", context.chduId.empty() ? std::nullopt : std::optional(context.chduId)},
        {"number", sale.number}, {"uniqueNumber", sale.uniqueNumber},
        {"transactionId", context.transactionId.empty() ? sale.uniqueNumber : context.transactionId},
        {"type", sale.type}, {"isParagon", sale.isParagon}, {"errCode", sale.errCode},
        {"uid", sale.uid}, {"okp", sale.okp}, {"mailAddr", sale.mailAddr},
        {"date", stored(sale.issuedAt)}, {"dateReg", sale.uid.empty() ? "" : stored(sale.registeredAt)},
        {"amount", sale.amount}, {"tfa", sale.tfa}, {"tip", sale.tip},
        {"vatb", rates[0]},  {"bva", sale.bva},   {"tbb", sale.tbb},
        {"vatr", rates[1]},  {"rva", sale.rva},   {"tbr", sale.tbr},
        {"vat3", rates[2]},  {"va3", sale.va3},   {"tb3", sale.tb3},
        {"vat1o", rates[3]}, {"va1o", sale.va1o}, {"tb1o", sale.tb1o},
        {"vat2o", rates[4]}, {"va2o", sale.va2o}, {"tb2o", sale.tb2o},
        {"vat3o", rates[5]}, {"va3o", sale.va3o}, {"tb3o", sale.tb3o},
        {"vo", sale.vo}, {"voNeg", sale.voNeg},
        {"rnd", sale.rnd}, {"rndNeg", sale.rndNeg},
    });
    // clang-format on
}

void insertTenders(SQLite3Database& database, std::int64_t receiptId, const std::vector<SaleTender>& tenders)
{
    auto insert = database.prepare("INSERT INTO Tender(receiptId,tag,value) VALUES(?,?,?)");
    for (const auto& [tag, value] : tenders) {
        // A means of payment with nothing paid gets no row.
        if (value == 0)
            continue;
        // Rounds to whole cents: 4.999 becomes 499.9, then 500, then 5.00.
        insert.bind(receiptId, tag == 0 ? kCashTag : tag, std::round(value * 100) / 100).insertRow("Tender");
        // SQLite refuses new bindings on a statement that has been stepped but not reset.
        insert.reset();
    }
}

/// An item's code as it is stored, with the marks that closures group items by.
struct ItemMarks {
    std::string escSeq;
    bool repair = false;
    std::optional<std::int16_t> negativeTypeId;
    std::optional<std::int16_t> specialRegId;
};

/// A seller who pays no VAT has every item booked to the VAT-free level.
std::string storedCode(std::string code, bool vatPayer)
{
    // Pads a short code with NUL characters and cuts a long one, so that positions 0 to 3 can be
    // read and written here and in the caller.
    code.resize(kItemCodeLength, '\0');
    if (!vatPayer) {
        // For a seller without VAT "1NNR" becomes "3NNN" and "4ANN" becomes "6ANN".
        code[0] = isOneOf(code[0], kSaleKinds) ? '3' : '6';
        if (code[3] == 'R')
            code[3] = 'N';
    }
    return code;
}

// Kind and correction flag come from the stored code, but the lookups take the original one: a
// non-payer's code beginning with 8 is stored with 6, and only the original still names packaging.
ItemMarks marksOf(const std::string& code, bool vatPayer)
{
    ItemMarks marks;
    marks.escSeq = storedCode(code, vatPayer);
    marks.repair = marks.escSeq[2] == 'O';
    const char kind = marks.escSeq[0];
    if (isOneOf(kind, kNegativeKinds) && negativeTypeIdOfCode(code) != negative_type::kNone)
        marks.negativeTypeId = negativeTypeIdOfCode(code);
    // A corrected sale such as "1NON" gets the sale correction type. A corrected negative item
    // such as "4AON" keeps its own type, return, and is told apart by the repair flag alone.
    if (isOneOf(kind, kSaleKinds) && marks.repair)
        marks.negativeTypeId = negative_type::kSaleCorrection;
    // Every item of a seller without VAT passes this test, since its kind has become 3 or 6. A VAT
    // payer's "1NNN" gets no special register.
    if (isOneOf(kind, kVatFreeKinds))
        marks.specialRegId = specialRegIdOfCode(code);
    return marks;
}

void insertItems(SQLite3Database& database, std::int64_t receiptId, const std::vector<SaleItem>& items, bool vatPayer)
{
    auto insert = database.prepare(
        "INSERT INTO Item(receiptId,escSeq,amount,vat,name,mj,quantity,repair,negativeTypeId,specialRegId) "
        "VALUES(?,?,?,?,?,?,?,?,?,?)");
    for (const auto& item : items) {
        const auto marks = marksOf(item.code, vatPayer);
        insert.bind(receiptId, marks.escSeq, item.amount, item.vat, item.name, item.mj, item.quantity, marks.repair,
                    marks.negativeTypeId, marks.specialRegId);
        insert.insertRow("Item");
        insert.reset();
    }
}

}  // namespace

void insertSale(SQLite3Database& database, const SaleRecord& sale, const SaleContext& context)
{
    const auto receiptId = insertReceipt(database, sale, context);
    insertTenders(database, receiptId, sale.tenders);
    insertItems(database, receiptId, sale.items, context.vatPayer);
}

}  // namespace nolta::qm3100::dal
