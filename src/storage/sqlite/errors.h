#pragma once

#include <stdexcept>
#include <string>

namespace nolta::qm3100::dal {

/// Any failure of the database code, mostly with SQLite's own message.
class SQLite3Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Another connection kept the file locked for longer than the busy time-out.
class TransactionInProgressError : public SQLite3Error {
public:
    using SQLite3Error::SQLite3Error;
};

class ColumnNotFound : public SQLite3Error {
public:
    explicit ColumnNotFound(const std::string& name)
        : SQLite3Error("There is no column by name: '" + name + "' in current resultset")
    {}
};

}  // namespace nolta::qm3100::dal
