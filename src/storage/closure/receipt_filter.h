#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "storage/closure_figures.h"
#include "storage/interval.h"
#include "storage/sqlite/statement.h"

namespace nolta::qm3100::dal {

/// One end of a `KeyRange`.
struct RangeEnd {
    SQLite3Value value;
    bool isIncluded = true;
};

/// The two indexes of documents by their number.
inline constexpr std::array<const char*, 2> kNumberIndexes = {"idx_receipt_number", "idx_receipt_number_id"};

/// A range of one indexed column of Receipt that a selection asks for, and the two indexes that find its rows.
/// Documents are stored nearly always in the order of these columns, so the table's own rows between an index's
/// neighbours of the range hold every row of it: that is where a row that the index has lost is looked for. A sale
/// stored late lies elsewhere, and only the other index still lists it then.
struct KeyRange {
    std::array<const char*, 2> indexes;
    std::string column;
    std::optional<RangeEnd> lower;
    std::optional<RangeEnd> upper;

    /// The condition of the rows that sort before the range, with one question mark; empty when it has no lower end.
    std::string before() const;
    /// The same, of the rows after it.
    std::string after() const;
};

/// A WHERE clause over the table Receipt, and the values of its question marks. It can be continued with " AND ".
struct ReceiptFilter {
    std::string clause;
    std::vector<SQLite3Value> values;
    std::vector<KeyRange> ranges;  ///< Those among its conditions.

    /// Narrows the selection by a condition with one question mark for each value.
    void require(std::string_view condition, const auto&... conditionValues)
    {
        clause.append(" AND ").append(condition);
        (values.emplace_back(conditionValues), ...);
    }

    /// Narrows the selection to a range, whose index is then held against the table.
    void require(KeyRange range);
};

/// Selects the documents that count in a closure of the given kind.
ReceiptFilter buildReceiptFilter(ClosureKind kind, const be::Interval& interval);

/// Selects the counted document with that id.
ReceiptFilter documentFilter(std::int64_t id);

/// Selects every stored document with that number, counted or not.
ReceiptFilter numberFilter(const std::string& uniqueNumber);

}  // namespace nolta::qm3100::dal
