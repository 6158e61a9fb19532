#pragma once

#include <functional>

#include <gmock/gmock.h>

#include "platform/code_page.h"
#include "settings/configuration.h"
#include "storage/sqlite/database.h"
#include "storage/summary_service.h"
#include "support/fake_clock.h"
#include "support/recorders.h"
#include "support/sandbox.h"

namespace nolta::test {

/// A sales database in a folder of its own, on 5 March 2025.
class SalesFixture : public testing::Test {
protected:
    static constexpr const char* kChdu = "CHDU-1";
    static constexpr qm3100::dal::TaxedRates kRates{23, 19, 5, 20, 10, 0};

    SalesFixture() { sandbox_.config().vatRates = {23, 19, 0, 5, 20, 10, 0}; }

    /// A receipt for one item at the basic rate, paid in cash.
    static qm3100::dal::SaleRecord receipt(std::string uniqueNumber, double amount = 12.30)
    {
        qm3100::dal::SaleRecord sale;
        sale.uniqueNumber = std::move(uniqueNumber);
        sale.uid = "O-" + sale.uniqueNumber;
        sale.amount = amount;
        sale.tbb = amount / 1.23;
        sale.bva = amount - sale.tbb;
        sale.items = {item("1NNN", amount)};
        sale.tenders = {{1, amount}};
        return sale;
    }

    static qm3100::dal::SaleItem item(std::string code, double amount)
    {
        return {std::move(code), amount, 0, "Tovar", "ks", 1};
    }

    qm3100::dal::SummaryService& service()
    {
        if (!service_)
            reopen();
        return *service_;
    }

    void reopen()
    {
        service_ = std::make_unique<qm3100::dal::SummaryService>(
            path_, 40, std::vector{"Hotovosť:"_cp1250, "Platobná karta:"_cp1250});
    }

    void store(const qm3100::dal::SaleRecord& sale, std::string_view transactionId = "")
    {
        service().storeReceipt(kChdu, true, sale, kRates, transactionId);
    }

    /// Runs SQL on the file through a connection of the test's own.
    void exec(const std::string& sql) const { qm3100::dal::SQLite3Database(path_).exec(sql); }

    /// Runs `change` while `index` is declared as `declaredAs`, and then declares it as before. SQLite writes an index
    /// as it is declared, so the index then lacks what the change wrote, or holds it under another value, as the index
    /// of a damaged file may: `PRAGMA integrity_check` names it. The service opens the file anew on both sides.
    void damageIndex(const std::string& index, const std::string& declaredAs, const std::function<void()>& change)
    {
        const auto declare = [&](const std::string& sql) {
            exec("PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = " + sql + " WHERE name = '" + index +
                 "'");
        };
        service();  // Makes the file, and its indexes.
        const std::string declared = rows({"sql"}, "sqlite_schema WHERE name = '" + index + "'");
        std::string literal = "'";
        for (const char c : declaredAs)
            literal += c == '\'' ? "''" : std::string(1, c);
        declare(literal + "'");
        reopen();
        change();
        declare(declared);
        reopen();
    }

    /// The listed columns of every row that `source` yields, as SQL literals: "1,'a'; 2,NULL".
    std::string rows(std::initializer_list<std::string> columns, const std::string& source) const
    {
        std::string row;
        for (const auto& column : columns)
            row += (row.empty() ? "quote(" : " || ',' || quote(") + column + ")";
        return qm3100::dal::SQLite3Database(path_)
            .query("SELECT group_concat(line, '; ') AS lines FROM (SELECT " + row + " AS line FROM " + source + ")")
            .get<std::string>("lines");
    }

    Sandbox sandbox_;
    FakeClock clock_{"2025-03-05T08:00:00"};
    RecordingLog log_;
    RecordingUi ui_;
    std::string path_ = sandbox_.path("sales.db");
    std::unique_ptr<qm3100::dal::SummaryService> service_;
};

}  // namespace nolta::test
