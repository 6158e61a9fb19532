#include "storage/sqlite/database.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include "platform/files.h"

namespace nolta::qm3100::dal {

void SQLite3Database::Closer::operator()(sqlite3* connection) const
{
    sqlite3_close_v2(connection);
}

SQLite3Database::SQLite3Database(std::string_view path, const std::string& initialSql) : path_(path)
{
    sqlite3* connection = nullptr;
    // A link anywhere in the path is refused: the books stay in the folder that names them, where no one else may put
    // one.
    int result = sqlite3_open_v2(platform::nativePath(path).c_str(), &connection,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    connection_.reset(connection);  // Even a failed opening returns a handle that has to be closed.
    if (result == SQLITE_OK)
        result = tryExec(initialSql.c_str());
    if (result != SQLITE_OK)
        throw SQLite3Error(fmt::format("Database can't be initialized: \nResult: {}\t{}", result, errorText()),
                           errorCode());
}

void SQLite3Database::exec(const std::string& sql)
{
    if (tryExec(sql.c_str()) != SQLITE_OK)
        throw SQLite3Error(errorText(), errorCode());
}

std::int64_t SQLite3Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(connection_.get());
}

void SQLite3Database::setBusyTimeout(std::chrono::milliseconds timeout)
{
    sqlite3_busy_timeout(connection_.get(), static_cast<int>(timeout.count()));
}

void SQLite3Database::beginTransaction(Access access)
{
    const int result = tryExec(access == Access::Write ? "BEGIN IMMEDIATE TRANSACTION" : "BEGIN TRANSACTION");
    if (result == SQLITE_BUSY)
        throw TransactionInProgressError(errorText(), errorCode());
    if (result != SQLITE_OK)
        throw SQLite3Error(errorText(), errorCode());
}

void SQLite3Database::endTransaction()
{
    exec("END TRANSACTION");
}

void SQLite3Database::rollbackTransaction() noexcept
{
    if (inTransaction())  // After some errors, such as a full disk, SQLite has already rolled back.
        tryExec("ROLLBACK TRANSACTION");
}

bool SQLite3Database::inTransaction() const
{
    return sqlite3_get_autocommit(connection_.get()) == 0;
}

int SQLite3Database::tryExec(const char* sql) noexcept
{
    return sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr);
}

std::string SQLite3Database::errorText() const
{
    return sqlite3_errmsg(connection_.get());
}

int SQLite3Database::errorCode() const
{
    return sqlite3_extended_errcode(connection_.get());
}

TransactionScope::TransactionScope(SQLite3Database& database, Access access) : database_(database)
{
    database_.beginTransaction(access);
}

TransactionScope::~TransactionScope()
{
    if (!committed_)
        database_.rollbackTransaction();
}

void TransactionScope::commit()
{
    database_.endTransaction();
    committed_ = true;
}

}  // namespace nolta::qm3100::dal
