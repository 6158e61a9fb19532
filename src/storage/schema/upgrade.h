#pragma once

#include "storage/sqlite/database.h"

namespace nolta::qm3100::dal {

/// Brings a file of schema version 0 or 1 to version 2 in place, and adds the seed rows that early files lack.
/// A stage that fails is shown to the operator and leaves its version unwritten, so the next opening repeats it.
void upgradeReceiptDatabase(SQLite3Database& database);

/// Marks a file that has every column as current, so that a new one is never upgraded.
void stampIfComplete(SQLite3Database& database);

}  // namespace nolta::qm3100::dal
