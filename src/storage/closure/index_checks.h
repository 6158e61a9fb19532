#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/closure/receipt_filter.h"
#include "storage/sqlite/database.h"

// Indexes find the documents of a closure, their items and payments, and the holder of an Id. A damaged file may hold
// an index that lacks a row, lists one twice, or lists it under a value that the table does not hold: what is found
// through it is then not what the table holds, and nothing would say so. What an index finds is therefore held against
// the table's own rows, read by their ids, which no index stands between. The checks cost what the selection costs,
// not what the books hold.

namespace nolta::qm3100::dal {

/// The number of open documents. Two indexes list them, and both must list the rows that the table holds open, the
/// latest of which it reads itself. Raises `DamagedIndexError` where they differ.
std::int64_t countOpenDocuments(SQLite3Database& database);

/// Whether the table holds an open document, as its latest rows and the indexes of open documents tell where they
/// agree with it. Raises nothing for a damaged index.
bool holdsOpenDocument(SQLite3Database& database);

/// Holds the index of each of the filter's ranges against the table: every row it lists must be the table's, and the
/// table's rows between the index's neighbours of the range must be those it lists. Raises `DamagedIndexError`.
void requireSoundSelection(SQLite3Database& database, const ReceiptFilter& filter);

/// Holds the indexes of the items and payments of the selected documents against their tables, around each document.
/// Raises `DamagedIndexError`.
void requireSoundParts(SQLite3Database& database, const ReceiptFilter& filter);

/// The ids of the documents that the filter selects, as the table holds them: through its indexes where they agree
/// with it, else from the whole table, which is then logged as damaged.
std::vector<std::int64_t> storedIds(SQLite3Database& database, const ReceiptFilter& filter);

/// The highest number of a document, as the table holds it; nothing when it holds none. Each index of numbers gives its
/// highest, which the table confirms; where one does not, the whole table is read, and the damage is logged.
std::optional<std::string> lastStoredNumber(SQLite3Database& database);

/// The number of a document other than `uniqueNumber` that holds this Id, in either case of its letters. Two indexes
/// find its holders, and the table confirms each; an index that lacks one, or lists a false one, is logged as damaged.
std::optional<std::string> otherHolderOfUid(SQLite3Database& database, std::string_view uid,
                                            std::string_view uniqueNumber);

}  // namespace nolta::qm3100::dal
