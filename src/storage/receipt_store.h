#pragma once

#include <string_view>

#include "storage/sale_record.h"
#include "storage/sqlite/database.h"

namespace nolta::qm3100::dal {

/// What is stored with a sale although it is no part of the document.
struct SaleContext {
    std::string_view chduId;
    bool vatPayer = false;
    TaxedRates rates{};
    std::string_view transactionId;
};

/// Writes the rows of one document, dated now. The caller provides the transaction.
void insertSale(SQLite3Database& database, const SaleRecord& sale, const SaleContext& context);

}  // namespace nolta::qm3100::dal
