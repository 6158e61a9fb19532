#include "storage/sqlite/errors.h"

#include <fmt/format.h>
#include <sqlite3.h>

namespace nolta::qm3100::dal {

bool SQLite3Error::mayPass() const
{
    constexpr int kPrimaryCode = 0xff;
    switch (code_ & kPrimaryCode) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_PROTOCOL:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
        return true;
    default:
        return false;
    }
}

SkippedRowError::SkippedRowError(std::string_view table)
    : SQLite3Error(fmt::format("A row of table {} was left unwritten, and the database gave no reason", table),
                   SQLITE_CONSTRAINT_TRIGGER)
{}

}  // namespace nolta::qm3100::dal
