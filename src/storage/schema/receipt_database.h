#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "foundation/errors.h"
#include "storage/sqlite/database.h"

namespace nolta::qm3100::dal {

/// How long an operation waits for another program that has the file locked.
inline constexpr std::chrono::milliseconds kUsualBusyTimeout{10'000};

/// The file itself could not be opened: -1019, said in the operator's words, and whether SQLite's reason may pass.
class UnopenedDatabaseError : public FmException {
public:
    UnopenedDatabaseError(std::string_view path, const std::runtime_error& cause);
    bool mayPass() const { return mayPass_; }

private:
    bool mayPass_;
};

/// Opens the sales database and brings it into shape: tables, indexes, the purge, seed rows and the upgrade.
/// A failure is logged, not raised. The result is null only when the file itself could not be opened. Only the opening
/// waits no longer than `busyTimeout` for another program's lock; the connection then waits as usual.
std::unique_ptr<SQLite3Database> openReceiptDatabase(std::string_view path,
                                                     std::chrono::milliseconds busyTimeout = kUsualBusyTimeout);

/// The same, but when the file itself cannot be opened the failure is raised as `UnopenedDatabaseError` and not logged,
/// so that whoever wanted the database logs it once, for what it was doing.
std::unique_ptr<SQLite3Database> openReceiptDatabaseOrRaise(std::string_view path,
                                                            std::chrono::milliseconds busyTimeout = kUsualBusyTimeout);

}  // namespace nolta::qm3100::dal
