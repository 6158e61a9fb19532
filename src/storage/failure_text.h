#pragma once

#include <string>
#include <string_view>

#include "storage/sqlite/errors.h"

namespace nolta::qm3100::dal {

/// What the operator reads of a failure of the sales database at `path`, in code page 1250: what happened and what to
/// do, each a sentence with its stop. The database's own words stay only where they are the reason itself, as the
/// message of a trigger that refuses a row.
std::string failureText(const SQLite3Error& failure, std::string_view path);

}  // namespace nolta::qm3100::dal
