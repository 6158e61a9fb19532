#pragma once

#include <memory>
#include <string_view>

#include "storage/sqlite/database.h"

namespace nolta::qm3100::dal {

/// Opens the sales database and brings it into shape: tables, indexes, the purge, seed rows and the upgrade.
/// A failure is logged, not raised. The result is null only when the file itself could not be opened.
std::unique_ptr<SQLite3Database> openReceiptDatabase(std::string_view path);

/// The same, but when the file itself cannot be opened the failure is raised as -1019 and not logged, so that whoever
/// wanted the database logs it once, for what it was doing.
std::unique_ptr<SQLite3Database> openReceiptDatabaseOrRaise(std::string_view path);

}  // namespace nolta::qm3100::dal
