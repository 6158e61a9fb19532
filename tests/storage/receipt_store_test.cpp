/*
 * Stores receipts through the sales service and reads the tables back as text, one row after
 * another, to check what was written. Part of the tests cover the mapping of figures, payments,
 * item codes and identifiers. The others make SQLite refuse or skip a write by means of triggers,
 * locks or damaged files, and check that nothing is left half done and that mayPassLater() sorts
 * the error correctly. The last one runs closures while another thread stores.
 */
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "foundation/date_time.h"
#include "storage/sales_fixture.h"
#include "support/file_size_limit.h"

namespace nolta::qm3100::dal {
namespace {

using ReceiptStore = test::SalesFixture;

TEST_F(ReceiptStore, PutsEachFigureIntoItsColumn)
{
    // The figures from bva to tip run from 1 to 18, so two of these that change places show up in
    // the rows below.
    const SaleRecord sale{.uid = "O-1",
                          .okp = "OKP",
                          .uniqueNumber = "25030500042",
                          .number = 42,
                          .type = 'B',
                          .amount = 99.5,
                          .isParagon = true,
                          .errCode = 1,
                          .mailAddr = "a@b.sk",
                          .bva = 1,
                          .tbb = 2,
                          .rva = 3,
                          .tbr = 4,
                          .tfa = 5,
                          .va3 = 6,
                          .tb3 = 7,
                          .va1o = 8,
                          .tb1o = 9,
                          .va2o = 10,
                          .tb2o = 11,
                          .va3o = 12,
                          .tb3o = 13,
                          .rnd = 14,
                          .rndNeg = 15,
                          .vo = 16,
                          .voNeg = 17,
                          .tip = 18,
                          .tenders = {},
                          .items = {{"1NNN", 2.5, 23, "Čaj"_cp1250, "kg", 0.5}}};
    // The six rates go, in this order, to vatb, vatr, vat3, vat1o, vat2o and vat3o: 23 is read
    // back from vatb and 6 from vat3o.
    service().storeReceipt(kChdu, true, sale, {23, 19, 5, 20, 10, 6}, "T-7");

    EXPECT_EQ(rows({"chduId", "summaryId", "number", "uniqueNumber", "transactionId", "type", "amount", "isParagon",
                    "errCode"},
                   "Receipt"),
              "'CHDU-1',0,42,'25030500042','T-7','B',99.5,1,1");
    // The sale itself names no date. As it already has its uid, dateReg is filled at once with the
    // same time as date.
    EXPECT_EQ(rows({"uid", "okp", "mailAddr", "date", "dateReg"}, "Receipt"),
              "'O-1','OKP','a@b.sk','2025-03-05 08:00:00','2025-03-05 08:00:00'");
    EXPECT_EQ(rows({"vatb", "bva", "tbb", "vatr", "rva", "tbr", "tfa", "vat3", "va3", "tb3"}, "Receipt"),
              "23.0,1.0,2.0,19.0,3.0,4.0,5.0,5.0,6.0,7.0");
    EXPECT_EQ(rows({"vat1o", "va1o", "tb1o", "vat2o", "va2o", "tb2o", "vat3o", "va3o", "tb3o"}, "Receipt"),
              "20.0,8.0,9.0,10.0,10.0,11.0,6.0,12.0,13.0");
    EXPECT_EQ(rows({"rnd", "rndNeg", "vo", "voNeg", "tip"}, "Receipt"), "14.0,15.0,16.0,17.0,18.0");
    // Text is kept in cp1250, so the expected row has to be in cp1250 too.
    EXPECT_EQ(rows({"receiptId", "amount", "vat", "name", "mj", "quantity"}, "Item"), "1,2.5,23,'Čaj','kg',0.5"_cp1250);
}

TEST_F(ReceiptStore, StoresPaymentsInWholeCents)
{
    // Halves round away from zero, so 12.345 becomes 12.35 and -12.345 becomes -12.35. Tag 0 is
    // stored as 1, the payment of 0 gets no row, and 65536.02 keeps its cents.
    auto sale = receipt("25030500001");
    sale.tenders = {{0, 12.345}, {2, -12.345}, {3, 0}, {4, 65536.02}};
    store(sale);
    EXPECT_EQ(rows({"tag", "value"}, "Tender"), "1,12.35; 2,-12.35; 4,65536.02");
}

TEST_F(ReceiptStore, MarksItemsByTheirCode)
{
    // An O in third place sets repair. The second letter selects negativeTypeId together with the
    // first character: A gives 1 in 4ANN, 5 in 6ANN and nothing in 8ANN. After a leading 3 the
    // fourth letter selects specialRegId, and the bare code 3 counts as 3NNN. For a seller who is
    // no VAT payer the code itself is rewritten before it is stored: 2NNR becomes 3NNN, 7NNN
    // becomes 6NNN, 8ANN becomes 6ANN and 1NON becomes 3NON, each with specialRegId 1.
    const struct {
        bool vatPayer;
        const char* code;
        const char* stored;  // escSeq, repair, negativeTypeId, specialRegId
    } cases[] = {
        {true, "1NNN", "'1NNN',0,NULL,NULL"}, {true, "GNON", "'GNON',1,7,NULL"},    {true, "4ANN", "'4ANN',0,1,NULL"},
        {true, "5BON", "'5BON',1,2,NULL"},    {true, "HCNN", "'HCNN',0,3,NULL"},    {true, "4DNN", "'4DNN',0,4,NULL"},
        {true, "4NON", "'4NON',1,NULL,NULL"}, {true, "8ANN", "'8ANN',0,NULL,NULL"}, {true, "6ANC", "'6ANC',0,6,7"},
        {true, "3NNN", "'3NNN',0,NULL,1"},    {true, "3NNP", "'3NNP',0,NULL,2"},    {true, "3NNK", "'3NNK',0,NULL,3"},
        {true, "3NNT", "'3NNT',0,NULL,4"},    {true, "3NNU", "'3NNU',0,NULL,5"},    {true, "3NNZ", "'3NNZ',0,NULL,6"},
        {true, "2NNR", "'2NNR',0,NULL,NULL"}, {true, "3", "'3',0,NULL,1"},          {false, "2NNR", "'3NNN',0,NULL,1"},
        {false, "7NNN", "'6NNN',0,NULL,1"},   {false, "8ANN", "'6ANN',0,5,1"},      {false, "1NON", "'3NON',1,7,1"},
    };
    for (const auto& [vatPayer, code, stored] : cases) {
        auto sale = receipt("25030500001");
        sale.items = {item(code, 1)};
        service().storeReceipt(kChdu, vatPayer, sale, kRates, "");
        // Items of the earlier cases stay in the table, so only the newest row belongs to this
        // case.
        EXPECT_EQ(rows({"escSeq", "repair", "negativeTypeId", "specialRegId"}, "Item ORDER BY id DESC LIMIT 1"), stored)
            << code;
    }
}

TEST_F(ReceiptStore, AnOfflineDocumentGetsItsIdentifierLater)
{
    // An empty uid is what makes a document offline here.
    for (auto sale : {receipt("25030500001"), receipt("25030500002")}) {
        sale.uid.clear();
        store(sale);
    }
    // The clock moves on a day, so that a dateReg taken from the time of the update differs from
    // the time of the sale.
    clock_.set("2025-03-06T09:30:00");
    EXPECT_TRUE(service().updateReceiptUid("25030500002", "O-LATE"));
    // The quotes are part of the number looked for. It matches no receipt, so the result is false
    // and O-NOBODY appears in no row below.
    EXPECT_FALSE(service().updateReceiptUid("' OR '' = '", "O-NOBODY"));
    // A time passed in takes the place of the clock: dateReg becomes 10:15 on 5 March, although
    // the clock already shows 6 March.
    EXPECT_TRUE(service().updateReceiptUid("25030500001", "O-KEPT", parseDateTime("2025-03-05T10:15:00")));

    // No transaction id was given to store(), and the column holds the receipt's own number
    // instead.
    EXPECT_EQ(rows({"transactionId", "uid", "dateReg"}, "Receipt ORDER BY id"),
              "'25030500001','O-KEPT','2025-03-05 10:15:00'; '25030500002','O-LATE','2025-03-06 09:30:00'");
}

TEST_F(ReceiptStore, TellsWhichOtherDocumentHoldsAnIdentifier)
{
    store(receipt("25030500001"));
    auto offline = receipt("25030500002");
    offline.uid.clear();
    store(offline);

    // The second argument names the document to leave out of the search. An empty one leaves out
    // nobody, and a document's own number gives nullopt, since it does not conflict with itself.
    // The last uid was cleared before storing, so nobody holds it.
    EXPECT_EQ(service().otherHolderOfUid("O-25030500001", "25030500002"), "25030500001");
    EXPECT_EQ(service().otherHolderOfUid("O-25030500001", ""), "25030500001");
    EXPECT_EQ(service().otherHolderOfUid("O-25030500001", "25030500001"), std::nullopt);
    EXPECT_EQ(service().otherHolderOfUid("O-25030500002", "25030500003"), std::nullopt);
}

TEST_F(ReceiptStore, AFailureHalfwayLeavesNothingBehind)
{
    reopen();
    // RAISE(FAIL) stops the statement but undoes nothing that went before it, so the receipt and
    // its first item vanish only if the store itself rolls back.
    exec("CREATE TRIGGER Fault BEFORE INSERT ON Item WHEN NEW.amount = 13 BEGIN SELECT RAISE(FAIL, 'disk'); END");
    auto sale = receipt("25030500001");
    sale.items.push_back(item("1NNN", 13));

    EXPECT_THROW(store(sale), SQLite3Error);
    EXPECT_FALSE(service().countUnclosedReceipts());

    // A second sale shows that the connection still works after the failure. One row in each table
    // proves that nothing of the first sale was saved along with it.
    store(receipt("25030500002", 5));
    EXPECT_EQ(rows({"uniqueNumber"}, "Receipt"), "'25030500002'");
    EXPECT_EQ(rows({"value"}, "Tender"), "5.0");
    EXPECT_EQ(rows({"amount"}, "Item"), "5.0");
}

/// A trigger may skip a row without raising anything. Written beside it, the rest would belong to another document,
/// such as a sale's payments to the receipt before it.
TEST_F(ReceiptStore, ARowThatIsSkippedInSilenceRefusesTheWholeOperationForGood)
{
    store(receipt("25030500001", 6));
    auto offline = receipt("25030500002");
    offline.uid.clear();
    store(offline);
    // Covers the tables that the operations below write to, including summaryId, which a closure
    // changes on receipts.
    const auto contents = [&] {
        return rows({"uniqueNumber", "uid", "dateReg", "summaryId"}, "Receipt") + " / " +
               rows({"receiptId", "value"}, "Tender") + " / " + rows({"receiptId", "amount"}, "Item") + " / " +
               rows({"uid"}, "Location") + " / " + rows({"id"}, "DailySummary");
    };
    const std::string before = contents();
    // RAISE(IGNORE) drops the row while the statement still succeeds, so the operation has to
    // notice by itself that nothing was written. In the case with OLD.uniqueNumber the closure can
    // mark the first receipt but not the second, and the first mark must be undone too.
    const struct {
        const char* trigger;
        std::function<void()> operation;
    } cases[] = {
        {"BEFORE INSERT ON Receipt", [&] { store(receipt("25030500003", 12.30)); }},
        {"BEFORE INSERT ON Tender", [&] { store(receipt("25030500003", 12.30)); }},
        {"BEFORE INSERT ON Item WHEN NEW.amount = 1",
         [&] {
             // The first item passes the trigger and only the added one, with amount 1, is
             // skipped, so the sale breaks off near its end.
             auto sale = receipt("25030500003", 12.30);
             sale.items.push_back(item("1NNN", 1));
             store(sale);
         }},
        {"BEFORE INSERT ON Location", [&] { service().storeLocationUid("O-LOCATION"); }},
        {"BEFORE UPDATE ON Receipt", [&] { service().updateReceiptUid("25030500002", "O-LATE"); }},
        {"BEFORE UPDATE ON Receipt WHEN OLD.uniqueNumber = '25030500002'",
         [&] { service().makeClosureReport(kChdu, ClosureKind::Daily); }},
        {"BEFORE INSERT ON DailySummary", [&] { service().makeClosureReport(kChdu, ClosureKind::Daily); }},
    };
    for (const auto& [trigger, operation] : cases) {
        exec(std::string("CREATE TRIGGER Skip ") + trigger + " BEGIN SELECT RAISE(IGNORE); END");
        try {
            operation();
            ADD_FAILURE() << trigger << ": nothing is refused";
        } catch (const std::exception& error) {
            EXPECT_FALSE(mayPassLater(error)) << trigger << ": " << error.what();
            EXPECT_THAT(error.what(), testing::HasSubstr(" sa nezapísal a databáza neuviedla prečo"_cp1250)) << trigger;
        }
        EXPECT_EQ(contents(), before) << trigger;
        // The next case creates a trigger of the same name, which would fail while this one
        // exists.
        exec("DROP TRIGGER Skip");
    }
}

/// A sale that the books refuse is tried again later only if that may do better.
TEST_F(ReceiptStore, TellsARefusalThatMayPassFromOneThatLasts)
{
    using Guard = std::shared_ptr<void>;
    // Uses the service once so that it creates the file and its tables, then applies the SQL over
    // a connection of its own.
    const auto created = [&](const std::string& path, const std::string& sql) {
        SummaryService(path, 40, {}).countUnclosedReceipts();
        if (!sql.empty())
            SQLite3Database(path).exec(sql);
    };
    // BEGIN IMMEDIATE takes the write lock at once. It is held for as long as the caller keeps the
    // returned connection.
    const auto lockedBy = [](const std::string& path) {
        auto other = std::make_shared<SQLite3Database>(path);
        other->exec("BEGIN IMMEDIATE");
        return other;
    };
    // Each arrangement returns whatever must stay alive while the sale is tried, or an empty guard
    // if the fault lies in the file itself. The comma expressions create the database first,
    // because the lock or the size limit would hinder that too.
    const struct {
        const char* fault;
        std::function<Guard(const std::string& path)> arrange;
        bool mayPass;
    } cases[] = {
        {"another program's lock", [&](auto& path) -> Guard { return created(path, ""), lockedBy(path); }, true},
        {"a full disk",
         [&](auto& path) -> Guard { return created(path, ""), std::make_shared<test::FileSizeLimit>(1024); }, true},
        {"a trigger",
         [&](auto& path) -> Guard {
             created(path, "CREATE TRIGGER Closed BEFORE INSERT ON Receipt BEGIN SELECT RAISE(ABORT, 'closed'); END");
             return {};
         },
         false},
        {"a unique index",
         [&](auto& path) -> Guard {
             // The row already present belongs to another chduId but has the number of the sale
             // below, so the index rejects the sale however often it is repeated.
             created(path,
                     "CREATE UNIQUE INDEX OneOnly ON Receipt (uniqueNumber); "
                     "INSERT INTO Receipt (chduId, uniqueNumber) VALUES ('CHDU-0', '25030500001')");
             return {};
         },
         false},
        {"a changed schema",
         [&](auto& path) -> Guard { return created(path, "ALTER TABLE Receipt DROP COLUMN mailAddr"), Guard(); },
         false},
        {"a damaged file", [](auto& path) -> Guard { return std::ofstream(path) << std::string(4096, 'x'), Guard(); },
         false},
    };
    for (const auto& [fault, arrange, mayPass] : cases) {
        const std::string path = sandbox_.path(std::string(fault) + ".db");
        // Declared before the service, the guard is released after it, so the fault lasts for the
        // whole attempt.
        const Guard guard = arrange(path);
        // Stands outside the try block: the constructor must not throw even for the damaged file,
        // as the refusal is expected from the store call.
        SummaryService sales(path, 40, {}, SummaryService::Patience::None);
        try {
            sales.storeMissingReceipt(kChdu, true, receipt("25030500001"), kRates, "", SummaryService::Patience::None);
            ADD_FAILURE() << fault << " refuses nothing";
        } catch (const std::exception& error) {
            EXPECT_EQ(mayPassLater(error), mayPass) << fault << ": " << error.what();
        }
    }
}

TEST_F(ReceiptStore, DocumentsStoredWhileClosuresRunAreCountedExactlyOnce)
{
    constexpr std::uint32_t kDocuments = 30;
    reopen();
    // Declared before the thread, which is joined when it goes out of scope, so the flag outlives
    // its last use there.
    std::atomic<bool> done = false;
    const std::jthread till([&] {
        for (std::uint32_t i = 0; i < kDocuments; ++i)
            store(receipt("25030500001"));
        done = true;
    });

    std::uint32_t counted = 0;
    // The order matters. Once done is seen as true nothing more can arrive, so a count of none is
    // final. Asked the other way round, a document stored between the two questions could be left
    // out.
    while (!done || service().countUnclosedReceipts()) {
        counted += service().readSaleSummary(kChdu, ClosureKind::Daily).dailySales[letter::kReceipt].count;
        std::this_thread::yield();
    }
    // A document missed by the closures would give 29 here, and one counted twice 31.
    EXPECT_EQ(counted, kDocuments);
}

}  // namespace
}  // namespace nolta::qm3100::dal
