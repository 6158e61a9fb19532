#include "storage/sqlite/errors.h"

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

}  // namespace nolta::qm3100::dal
