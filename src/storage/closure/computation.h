#pragma once

#include <array>
#include <cstdint>

#include "storage/closure_figures.h"
#include "storage/interval.h"
#include "storage/sqlite/database.h"

namespace nolta::qm3100::dal {

/// Adds up the documents that the kind selects. `vatRates`, those of levels 1 to 7, are listed even when unused.
/// A daily closure that finds any document also closes all open ones; the caller provides the transaction.
ClosureFigures computeClosure(SQLite3Database& database, ClosureKind kind, const be::Interval& interval,
                              const std::array<std::uint16_t, 7>& vatRates);

}  // namespace nolta::qm3100::dal
