/*
 * Cuts a document reference at fixed offsets into a calendar date and a number, and turns a field
 * without a leading number into an exception.
 */
#include "intake/conversion/document_date.h"

#include <stdexcept>

#include "foundation/numbers.h"
#include "platform/calendar.h"

namespace nolta::qm3100::dal {
namespace {

int readField(std::string_view field, const char* errorText = "invalid stoi argument")
{
    if (const auto value = leadingInt(field))
        return *value;
    throw std::invalid_argument(errorText);
}

}  // namespace

DocumentDate parseDocumentDate(std::string_view text)
{
    DocumentDate document{.date = platform::localNow()};
    if (text.size() < kDocumentReferenceSize)
        return document;

    // std::tm counts years from 1900 and months from 0: "240315" gives tm_year 124, tm_mon 2 and
    // tm_mday 15. Fields not assigned here, such as tm_wday, keep what localNow gave.
    document.date.tm_year = readField(text.substr(0, 2)) + 2000 - 1900;
    document.date.tm_mon = readField(text.substr(2, 2)) - 1;
    document.date.tm_mday = readField(text.substr(4, 2));
    document.number = static_cast<unsigned>(readField(text.substr(6, 5), "invalid stoul argument"));
    return document;
}

}  // namespace nolta::qm3100::dal
