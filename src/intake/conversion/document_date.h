#pragma once

#include <ctime>
#include <string_view>

namespace nolta::qm3100::dal {

/// A document reference is "YYMMDDNNNNN".
constexpr std::size_t kDocumentReferenceSize = 11;

struct DocumentDate {
    std::tm date{};
    unsigned number = 0;
};

/// Reads a document reference; the time of day is the current one. A shorter text gives today and the number 0.
/// Throws `std::invalid_argument` for a field that is not a number.
DocumentDate parseDocumentDate(std::string_view text);

}  // namespace nolta::qm3100::dal
