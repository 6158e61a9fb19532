#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "storage/sqlite/errors.h"
#include "storage/sqlite/statement.h"

namespace nolta::qm3100::dal {

/// What a transaction is going to do. A writer takes the file's write lock at once, so what it reads stays true.
enum class Access { Read, Write };

/// One open connection, for one thread at a time. Every failure raises `SQLite3Error`.
class SQLite3Database {
public:
    /// Opens the file, creating it when it is missing, and runs `initialSql`.
    explicit SQLite3Database(std::string_view path, const std::string& initialSql = {});

    /// Runs one or several statements and ignores their rows.
    void exec(const std::string& sql);

    /// Compiles one statement, and binds the values if any are given.
    SQLite3Statement prepare(std::string_view sql, const auto&... values)
    {
        SQLite3Statement statement(connection_.get(), sql);
        if constexpr (sizeof...(values) > 0)
            statement.bind(values...);
        return statement;
    }

    SQLite3ResultSet query(std::string_view sql, const auto&... values) { return prepare(sql, values...).rows(); }

    std::int64_t lastInsertRowId() const;

    /// As it was given when the file was opened.
    const std::string& path() const { return path_; }

    /// How long a statement waits for another connection's lock before it fails as busy.
    void setBusyTimeout(std::chrono::milliseconds timeout);

    /// Raises `TransactionInProgressError` when another connection holds the lock. Prefer `TransactionScope`.
    void beginTransaction(Access access);
    void endTransaction();
    void rollbackTransaction() noexcept;
    bool inTransaction() const;

private:
    struct Closer {
        void operator()(sqlite3* connection) const;
    };

    int tryExec(const char* sql) noexcept;
    std::string errorText() const;
    int errorCode() const;

    std::string path_;
    std::unique_ptr<sqlite3, Closer> connection_;
};

/// A transaction that is rolled back unless `commit` succeeds before the scope ends.
class TransactionScope {
public:
    explicit TransactionScope(SQLite3Database& database, Access access = Access::Write);
    ~TransactionScope();

    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    void commit();

private:
    SQLite3Database& database_;
    bool committed_ = false;
};

}  // namespace nolta::qm3100::dal
