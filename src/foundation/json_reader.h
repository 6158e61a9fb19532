#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nolta {

/// Reads JSON as a flat list: every scalar value, in document order, under the property name last read.
/// The text and the values are in code page 1250.
class JsonReader {
public:
    struct Entry {
        bool inArray = false;  ///< The name was read while an array was open.
        int arrayNumber = 0;   ///< Which array of the text that was, counted from 1.
        std::string key;
        std::string value;  ///< Fractions have three decimals; null is empty.
    };

    explicit JsonReader(std::string text) : text_(std::move(text)) {}

    /// Returns the number of entries. Raises `std::runtime_error` for broken JSON, keeping the entries before the
    /// fault.
    int parse();

    /// The next value under `key`, searching from the start or from behind the last match. Empty when there is none.
    std::string value(std::string_view key, bool fromStart);

    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::string text_;
    std::vector<Entry> entries_;
    std::size_t cursor_ = 0;
};

}  // namespace nolta
