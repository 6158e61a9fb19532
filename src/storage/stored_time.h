#pragma once

#include <string>

#include "foundation/date_time.h"
#include "storage/sqlite/result_set.h"

namespace nolta::qm3100::dal {

/// The current local time as the database holds it.
inline std::string storedTimeNow()
{
    return formatTime(localNow(), kStoredTimeFormat);
}

}  // namespace nolta::qm3100::dal
