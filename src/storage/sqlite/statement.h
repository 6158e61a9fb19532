#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "storage/sqlite/result_set.h"

struct sqlite3;
struct sqlite3_stmt;

namespace nolta::qm3100::dal {

/// What a "?" stands for. A char is a text of one character, and an empty optional is NULL.
/// Texts are kept byte for byte: the database holds code page 1250, not UTF-8.
struct SQLite3Value {
    SQLite3Value(std::integral auto number) : content(static_cast<std::int64_t>(number)) {}
    SQLite3Value(double number) : content(number) {}
    SQLite3Value(char character) : content(std::string(1, character)) {}
    SQLite3Value(const std::convertible_to<std::string_view> auto& text) : content(std::string(text)) {}

    template <typename T>
    SQLite3Value(const std::optional<T>& value)
    {
        if (value)
            *this = SQLite3Value(*value);
    }

    std::variant<std::monostate, std::int64_t, double, std::string> content;
};

/// One compiled statement. Every failure raises `SQLite3Error`.
class SQLite3Statement {
public:
    /// Compiles the first statement of the text. Each question mark in it, even a quoted one, asks for a value.
    SQLite3Statement(sqlite3* connection, std::string_view sql);

    /// Binds one value to each question mark. A statement that has run must be `reset` first.
    SQLite3Statement& bindAll(std::span<const SQLite3Value> values);

    SQLite3Statement& bind(const auto&... values)
    {
        const std::initializer_list<SQLite3Value> list{SQLite3Value(values)...};
        return bindAll(list);
    }

    /// Runs the statement to its end and ignores its rows.
    SQLite3Statement& run();

    /// Runs the statement to its end and collects its rows. Of two columns with one name, the first counts.
    SQLite3ResultSet rows();

    /// Runs the statement to its end and returns how many rows it changed itself, leaving out what its triggers did.
    std::int64_t runCounted();

    /// Runs an INSERT of one row into `table` and returns that row's id. A trigger may skip the row without a word,
    /// after which SQLite would still give the id of an earlier row: so a row that was not written raises
    /// `SkippedRowError`.
    std::int64_t insertRow(std::string_view table);

    /// Rewinds the statement and sets every parameter to NULL.
    SQLite3Statement& reset();

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* handle) const;
    };

    bool step();
    void check(int result) const;

    sqlite3* connection_;
    std::unique_ptr<sqlite3_stmt, Finalizer> handle_;
    std::size_t placeholderCount_;
};

}  // namespace nolta::qm3100::dal
