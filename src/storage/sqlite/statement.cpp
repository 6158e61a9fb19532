#include "storage/sqlite/statement.h"

#include <algorithm>

#include <sqlite3.h>

#include "storage/sqlite/errors.h"

namespace nolta::qm3100::dal {
namespace {

struct Binder {
    sqlite3_stmt* handle;
    int position;

    int operator()(std::monostate) const { return sqlite3_bind_null(handle, position); }
    int operator()(std::int64_t number) const { return sqlite3_bind_int64(handle, position, number); }
    int operator()(double number) const { return sqlite3_bind_double(handle, position, number); }
    int operator()(const std::string& text) const
    {
        return sqlite3_bind_text64(handle, position, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
};

SQLite3ResultSet::Row currentRow(sqlite3_stmt* handle)
{
    SQLite3ResultSet::Row row;
    for (int column = 0; column < sqlite3_column_count(handle); ++column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle, column));
        row.try_emplace(sqlite3_column_name(handle, column), text ? text : "");
    }
    return row;
}

}  // namespace

void SQLite3Statement::Finalizer::operator()(sqlite3_stmt* handle) const
{
    sqlite3_finalize(handle);
}

SQLite3Statement::SQLite3Statement(sqlite3* connection, std::string_view sql)
    : connection_(connection), placeholderCount_(static_cast<std::size_t>(std::ranges::count(sql, '?')))
{
    if (sql.empty())
        throw SQLite3Error("No sql parameter");
    sqlite3_stmt* handle = nullptr;
    check(sqlite3_prepare_v3(connection_, sql.data(), static_cast<int>(sql.size()), 0, &handle, nullptr));
    handle_.reset(handle);
}

SQLite3Statement& SQLite3Statement::bindAll(std::span<const SQLite3Value> values)
{
    if (values.size() != placeholderCount_)
        throw SQLite3Error("Count of arguments does not equal count of questionmarks");
    int position = 0;
    for (const auto& value : values)
        check(std::visit(Binder{handle_.get(), ++position}, value.content));
    return *this;
}

SQLite3Statement& SQLite3Statement::run()
{
    while (step()) {
    }
    return *this;
}

SQLite3ResultSet SQLite3Statement::rows()
{
    SQLite3ResultSet result;
    while (step())
        result.addRow(currentRow(handle_.get()));
    return result;
}

std::int64_t SQLite3Statement::runCounted()
{
    run();
    return sqlite3_changes64(connection_);
}

std::int64_t SQLite3Statement::insertRow(std::string_view table)
{
    if (runCounted() != 1)
        throw SkippedRowError(table);
    return sqlite3_last_insert_rowid(connection_);
}

SQLite3Statement& SQLite3Statement::reset()
{
    sqlite3_clear_bindings(handle_.get());
    sqlite3_reset(handle_.get());  // Its result only repeats an error that `step` has raised.
    return *this;
}

bool SQLite3Statement::step()
{
    const int result = sqlite3_step(handle_.get());
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        check(result);
    return result == SQLITE_ROW;
}

void SQLite3Statement::check(int result) const
{
    if (result != SQLITE_OK)
        throw SQLite3Error(sqlite3_errmsg(connection_), sqlite3_extended_errcode(connection_));
}

}  // namespace nolta::qm3100::dal
