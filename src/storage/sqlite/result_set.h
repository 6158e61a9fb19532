#pragma once

#include <cstddef>
#include <ctime>
#include <locale>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace nolta::qm3100::dal {

/// How the database writes local times.
inline constexpr const char* kStoredTimeFormat = "%Y-%m-%d %H:%M:%S";

/// All rows of a query, as text, with a cursor that starts on the first. It outlives its connection safely.
class SQLite3ResultSet {
public:
    /// Column name to value. NULL is the empty text.
    using Row = std::unordered_map<std::string, std::string>;

    void addRow(Row row);

    std::size_t rowCount() const { return rows_.size(); }
    bool hasRow() const { return cursor_ < rows_.size(); }

    /// Moves on, and tells whether the cursor is still on a row.
    bool next();

    /// A value of the current row as a number, char, bool, std::string (its first line) or std::tm.
    /// What does not begin like a T reads as T's zero. Raises `ColumnNotFound`, also when there is no current row.
    template <typename T>
    T get(const std::string& column) const
    {
        std::istringstream in(text(column));
        in.imbue(std::locale::classic());
        T value{};
        extract(in, value);
        return value;
    }

private:
    const std::string& text(const std::string& column) const;

    static void extract(std::istream& in, auto& value) { in >> value; }
    static void extract(std::istream& in, bool& value);
    static void extract(std::istream& in, std::string& value);
    static void extract(std::istream& in, std::tm& value);

    std::vector<Row> rows_;
    std::size_t cursor_ = 0;
};

}  // namespace nolta::qm3100::dal
