#pragma once

#include <string>
#include <vector>

#include "storage/closure_figures.h"
#include "storage/interval.h"
#include "storage/sqlite/statement.h"

namespace nolta::qm3100::dal {

/// A WHERE clause over the table Receipt, and the values of its question marks. It can be continued with " AND ".
struct ReceiptFilter {
    std::string clause;
    std::vector<SQLite3Value> values;

    /// Narrows the selection by a condition with one question mark for each value.
    void require(std::string_view condition, const auto&... conditionValues)
    {
        clause.append(" AND ").append(condition);
        (values.emplace_back(conditionValues), ...);
    }
};

/// Selects the documents that count in a closure of the given kind.
ReceiptFilter buildReceiptFilter(ClosureKind kind, const be::Interval& interval);

}  // namespace nolta::qm3100::dal
