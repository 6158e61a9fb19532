#include "storage/sqlite/result_set.h"

#include <iomanip>

#include "storage/sqlite/errors.h"

namespace nolta::qm3100::dal {

void SQLite3ResultSet::addRow(Row row)
{
    rows_.push_back(std::move(row));
    cursor_ = 0;
}

bool SQLite3ResultSet::next()
{
    if (hasRow())
        ++cursor_;
    return hasRow();
}

const std::string& SQLite3ResultSet::text(const std::string& column) const
{
    if (!hasRow() || !rows_[cursor_].contains(column))
        throw ColumnNotFound(column);
    return rows_[cursor_].at(column);
}

void SQLite3ResultSet::extract(std::istream& in, bool& value)
{
    int number = 0;
    in >> number;
    value = number == 1;
}

void SQLite3ResultSet::extract(std::istream& in, std::string& value)
{
    std::getline(in, value);
}

void SQLite3ResultSet::extract(std::istream& in, std::tm& value)
{
    in >> std::get_time(&value, kStoredTimeFormat);
    value.tm_wday = value.tm_yday = 0;  // Only some standard libraries work these out.
}

}  // namespace nolta::qm3100::dal
