#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace nolta::qm3100::dal {

/// Any failure of the database code, mostly with SQLite's own message and result code.
class SQLite3Error : public std::runtime_error {
public:
    /// `code` is SQLite's extended result code; 0 for a misuse that never reached SQLite.
    explicit SQLite3Error(const std::string& message, int code = 0) : std::runtime_error(message), code_(code) {}

    int code() const { return code_; }

    /// The same operation may succeed later without a change to the file or its tables: another program held the
    /// lock, the disk was full or failed, or the file could not be opened or written now. A constraint, a trigger's
    /// abort, a table or column that is missing and a damaged file refuse it every time.
    bool mayPass() const;

private:
    int code_;
};

/// Another connection kept the file locked for longer than the busy time-out.
class TransactionInProgressError : public SQLite3Error {
public:
    using SQLite3Error::SQLite3Error;
};

/// A statement left a row unwritten, unchanged or in place, and raised nothing, as a trigger's RAISE(IGNORE) does.
/// What was done beside it would belong to the wrong document, so it refuses the operation for good, as an abort does.
class SkippedRowError : public SQLite3Error {
public:
    enum class Change { Write, Removal };

    explicit SkippedRowError(std::string_view table, Change change = Change::Write);
};

/// An index of the file does not agree with its table, as `PRAGMA integrity_check` would report: what is found through
/// it is not what the table holds. No retry cures it; the message names the file, the index, the check and the mend.
class DamagedIndexError : public SQLite3Error {
public:
    /// `table` is the one the index belongs to. `consequence` is a sentence in code page 1250 that says what came of
    /// it; left empty, it says what a closure or a report does: it counts nothing, and closes nothing.
    DamagedIndexError(std::string_view path, std::string_view index, std::string_view table = "Receipt",
                      std::string_view consequence = {});

    const std::string& path() const { return path_; }
    const std::string& index() const { return index_; }
    const std::string& table() const { return table_; }

private:
    std::string path_;
    std::string index_;
    std::string table_;
};

class ColumnNotFound : public SQLite3Error {
public:
    explicit ColumnNotFound(const std::string& name)
        : SQLite3Error("There is no column by name: '" + name + "' in current resultset")
    {}
};

}  // namespace nolta::qm3100::dal
