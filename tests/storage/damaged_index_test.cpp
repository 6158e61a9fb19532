#include "foundation/date_time.h"
#include "foundation/errors.h"
#include "storage/sales_fixture.h"

// Each index of the books is damaged here as a damaged file's may be: it lacks a row that the table holds, or holds one
// under another value. Whatever goes through it must then count what the table holds, or refuse and say how to mend
// the file.

namespace nolta::qm3100::dal {
namespace {

using be::Interval;
using testing::AllOf;
using testing::Contains;
using testing::DoubleNear;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Pair;

constexpr double kTolerance = 1e-9;

class DamagedIndex : public test::SalesFixture {
protected:
    /// A fresh file for each case.
    void startFile(int file)
    {
        path_ = sandbox_.path("sales-" + std::to_string(file) + ".db");
        reopen();
    }

    ClosureFigures figures(ClosureKind kind, const Interval& interval = {})
    {
        return service().readSaleSummary(kChdu, kind, interval);
    }

    /// What a closure or report of that kind raises; empty when it raises nothing.
    std::string refusalOf(ClosureKind kind, const Interval& interval = {})
    {
        try {
            figures(kind, interval);
            return "";
        } catch (const SQLite3Error& error) {
            EXPECT_FALSE(error.mayPass());
            return error.what();
        }
    }

    /// The message that names the index, the file and how to check and mend it.
    testing::Matcher<std::string> namesTheMend(const std::string& index) const
    {
        return AllOf(HasSubstr("index " + index + " "),
                     HasSubstr(R"(sqlite3 ")" + path_ + R"(" "PRAGMA integrity_check")"),
                     HasSubstr(R"(sqlite3 ")" + path_ + R"(" "REINDEX")"));
    }

    std::string integrityCheck() const { return rows({"integrity_check"}, "pragma_integrity_check"); }

    static SaleRecord withItems(std::string number, std::vector<SaleItem> items, std::vector<SaleTender> tenders)
    {
        auto sale = receipt(std::move(number));
        sale.items = std::move(items);
        sale.tenders = std::move(tenders);
        return sale;
    }
};

/// A closure reads its open documents, their items and their payments through indexes. One that lacks a row, or lists
/// another's, would have the day closed with wrong figures, or a document left open for good: the closure refuses,
/// closes nothing, and once the file is mended counts it all.
TEST_F(DamagedIndex, AClosureCountsNothingThroughADamagedIndexOfOpenDocumentsItemsOrPayments)
{
    const auto discounted = [] {
        return withItems("25030500004", {item("1NNN", 12.30), item("4BNN", -1.23)}, {{1, 11.07}});
    };
    const struct {
        const char* damage;
        const char* index;
        std::string declaredAs;
        std::function<void()> change;
        std::vector<std::pair<std::int16_t, double>> payments;  // Of the open documents, once the index is mended.
        double discounts;
    } cases[] = {
        {"an older open document that the index of open ones lost",
         "idx_receipt_open",
         "CREATE INDEX idx_receipt_open ON Receipt (summaryId) WHERE summaryId = 9",
         [&] { exec("UPDATE Receipt SET summaryId = 0 WHERE uniqueNumber = '25030500001'"); },
         {{1, 24.60}},
         0},
        {"a new document that the index of closures lost",
         "idx_receipt_summary",
         "CREATE INDEX idx_receipt_summary ON Receipt (summaryId) WHERE summaryId = 9",
         [&] { store(receipt("25030500004")); },
         {{1, 24.60}},
         0},
        {"items that their index lost",
         "idx_receipt",
         "CREATE INDEX idx_receipt ON Item (receiptId, vat, escSeq) WHERE receiptId < 0",
         [&] { store(discounted()); },
         {{1, 23.37}},
         -1.23},
        {"items that their index holds under other values",
         "idx_receipt",
         "CREATE INDEX idx_receipt ON Item (receiptId, escSeq, vat)",
         [&] { store(discounted()); },
         {{1, 23.37}},
         -1.23},
        {"a payment that its index lost",
         "idx_tender_receipt",
         "CREATE INDEX idx_tender_receipt ON Tender (receiptId) WHERE receiptId < 0",
         [&] { store(receipt("25030500004")); },
         {{1, 24.60}},
         0},
        {"a payment that its index lists under another open document",
         "idx_tender_receipt",
         "CREATE INDEX idx_tender_receipt ON Tender (tag)",
         [&] {
             store(withItems("25030500004", {item("1NNN", 12.30)}, {{3, 12.30}}));
         },
         {{1, 12.30}, {3, 12.30}},
         0},
    };
    int file = 0;
    for (const auto& [damage, index, declaredAs, change, payments, discounts] : cases) {
        startFile(++file);
        store(receipt("25030500001"));
        store(receipt("25030500002"));
        service().makeClosureReport(kChdu, ClosureKind::Daily);
        store(receipt("25030500003"));
        damageIndex(index, declaredAs, change);
        ASSERT_THAT(integrityCheck(), HasSubstr(index)) << damage;
        const std::string before = rows({"id", "summaryId"}, "Receipt NOT INDEXED");

        for (const auto kind : {ClosureKind::Daily, ClosureKind::Intermediate, ClosureKind::Daily})
            EXPECT_THAT(refusalOf(kind), namesTheMend(index)) << damage;
        EXPECT_EQ(rows({"id"}, "DailySummary"), "1") << damage;
        EXPECT_EQ(rows({"id", "summaryId"}, "Receipt NOT INDEXED"), before) << damage;

        exec("REINDEX");
        ClosureFigures mended = figures(ClosureKind::Intermediate);
        ASSERT_EQ(mended.payments.size(), payments.size()) << damage;
        for (const auto& [tag, amount] : payments)
            EXPECT_NEAR(mended.payments.at(tag), amount, kTolerance) << damage << ' ' << tag;
        EXPECT_NEAR(mended.negativeItems["Zľava"_cp1250].amount, discounts, kTolerance) << damage;
        EXPECT_EQ(refusalOf(ClosureKind::Daily), "") << damage;
        EXPECT_FALSE(service().countUnclosedReceipts()) << damage;
    }
}

/// Range reports find their documents through the indexes of dates and of numbers, and so does the report of one
/// document by its number. A sale stored late, after the next day's, lies in the table far from its date and number.
TEST_F(DamagedIndex, AReportCountsNothingThroughADamagedIndexOfDatesOrNumbers)
{
    using Report = std::pair<ClosureKind, Interval>;
    const auto fifth = test::moment("2025-03-05T00:00:00");
    const std::vector<Report> byDate = {{ClosureKind::Monthly, {}},
                                        {ClosureKind::Range, Interval::ofDates(fifth, fifth)},
                                        {ClosureKind::Range, Interval::ofMonth(fifth)}};
    const std::vector<Report> byNumber = {{ClosureKind::Range, {"25030500003", "25030500004"}},
                                          {ClosureKind::Range, {"25030500003", ""}},
                                          {ClosureKind::Range, {"", "25030600005"}},
                                          {ClosureKind::DocumentByNumber, {"25030500004", ""}}};
    const struct {
        const char* damage;
        const char* index;
        const char* declaredAs;
        std::vector<Report> reports;
    } cases[] = {
        {"a date that its index lost", "idx_receipt_date",
         "CREATE INDEX idx_receipt_date ON Receipt (date) WHERE date < '2000'", byDate},
        {"a number that its index lost", "idx_receipt_number",
         "CREATE INDEX idx_receipt_number ON Receipt (uniqueNumber) WHERE uniqueNumber < '0'", byNumber},
        {"a number that its index holds under another value", "idx_receipt_number",
         "CREATE INDEX idx_receipt_number ON Receipt (okp)", byNumber},
        {"a date that its other index lost", "idx_receipt_date_id",
         "CREATE INDEX idx_receipt_date_id ON Receipt (date, id) WHERE date < '2000'", byDate},
        {"a number that its other index holds under another value", "idx_receipt_number_id",
         "CREATE INDEX idx_receipt_number_id ON Receipt (okp, id)", byNumber},
    };
    int file = 0;
    for (const bool isLate : {false, true}) {
        for (const auto& [damage, index, declaredAs, reports] : cases) {
            startFile(++file);
            for (const auto& [time, number] : {std::pair("2025-03-04T09:00:00", "25030400001"),
                                               {"2025-03-04T10:00:00", "25030400002"},
                                               {"2025-03-05T09:00:00", "25030500003"}}) {
                clock_.set(time);
                store(receipt(number));
            }
            auto fourth = receipt("25030500004");
            fourth.issuedAt = parseDateTime("2025-03-05T10:00:00");
            clock_.set("2025-03-06T09:00:00");
            if (isLate)
                store(receipt("25030600005"));
            damageIndex(index, declaredAs, [&] { store(fourth); });
            if (!isLate)
                store(receipt("25030600005"));
            ASSERT_THAT(integrityCheck(), HasSubstr(index)) << damage;

            for (const auto& [kind, interval] : reports)
                EXPECT_THAT(refusalOf(kind, interval), namesTheMend(index))
                    << damage << (isLate ? ", stored late " : " ") << static_cast<int>(kind);

            exec("REINDEX");
            for (const auto& [kind, interval] : reports)
                EXPECT_EQ(refusalOf(kind, interval), "") << damage << ' ' << static_cast<int>(kind);
            EXPECT_EQ(figures(ClosureKind::Range, Interval::ofDates(fifth, fifth)).dailySales.at('b').count, 2U)
                << damage;
            EXPECT_EQ(figures(ClosureKind::DocumentByNumber, {"25030500004", ""}).uniqueNumber, "25030500004")
                << damage;
        }
    }
}

/// Sound books whose documents are not in the order of their dates or numbers, or have no payments or items, or hold
/// an open document before a closed one, as an earlier build may have left, are counted whole, and raise nothing.
TEST_F(DamagedIndex, NoneIsSeenInSoundBooksOutOfOrder)
{
    store(receipt("25030500001"));
    store(receipt("25030500002"));
    service().makeClosureReport(kChdu, ClosureKind::Daily);
    exec("UPDATE Receipt SET summaryId = 0 WHERE uniqueNumber = '25030500001'");
    clock_.set("2025-03-06T09:00:00");
    store(receipt("25030600003"));
    auto late = receipt("25030500009");  // Kept, and stored a day after it was issued.
    late.issuedAt = parseDateTime("2025-03-05T18:00:00");
    store(late);
    auto deposit = withItems("25030600004", {}, {{1, 50}});
    deposit.type = 'V';
    store(deposit);
    store(withItems("25030600005", {}, {}));
    ASSERT_EQ(integrityCheck(), "'ok'");

    const auto fifth = test::moment("2025-03-05T00:00:00");
    const std::tuple<ClosureKind, Interval, std::uint32_t> cases[] = {
        {ClosureKind::Range, Interval::ofDates(fifth, fifth), 3},
        {ClosureKind::Range, {"25030500002", "25030500009"}, 2},
        {ClosureKind::Range, {"25030500009", ""}, 2},
        {ClosureKind::Monthly, {}, 5},
        {ClosureKind::DocumentByNumber, {"25030500009", ""}, 1},
        {ClosureKind::Intermediate, {}, 4},
    };
    for (const auto& [kind, interval, receipts] : cases)
        EXPECT_EQ(figures(kind, interval).dailySales.at('b').count, receipts) << static_cast<int>(kind);

    EXPECT_THAT(figures(ClosureKind::Daily).payments, ElementsAre(Pair(1, DoubleNear(3 * 12.30 + 50, kTolerance))));
    EXPECT_EQ(rows({"summaryId", "COUNT(*)"}, "Receipt GROUP BY summaryId"), "1,1; 2,5");
    EXPECT_FALSE(service().countUnclosedReceipts());
}

/// A faulty server may confirm a request under the Id of an earlier document. Two indexes find its holders, and the
/// table confirms each: one damaged index can neither hide a holder nor make one up, and it is logged.
TEST_F(DamagedIndex, TheIdCheckHoldsOverOneOfThem)
{
    const struct {
        const char* damage;
        const char* index;
        const char* declaredAs;
    } cases[] = {
        {"lost", "idx_receipt_uid_nocase", "CREATE INDEX idx_receipt_uid_nocase ON Receipt (uid) WHERE uid IS NULL"},
        {"lost", "idx_receipt_uid_upper",
         "CREATE INDEX idx_receipt_uid_upper ON Receipt (upper(uid)) WHERE uid IS NULL"},
        {"under its OKP", "idx_receipt_uid_nocase",
         "CREATE INDEX idx_receipt_uid_nocase ON Receipt (okp COLLATE NOCASE)"},
        {"under its OKP", "idx_receipt_uid_upper", "CREATE INDEX idx_receipt_uid_upper ON Receipt (upper(okp))"},
    };
    int file = 0;
    for (const auto& [damage, index, declaredAs] : cases) {
        startFile(++file);
        auto earlier = receipt("25030500001");
        earlier.okp = "O-FOREIGN";
        damageIndex(index, declaredAs, [&] { store(earlier); });
        ASSERT_THAT(integrityCheck(), HasSubstr(index)) << damage;
        log_.entries.take();

        EXPECT_EQ(service().otherHolderOfUid("o-25030500001", "25030500002"), "25030500001") << damage << ' ' << index;
        EXPECT_EQ(service().otherHolderOfUid("O-FOREIGN", "25030500002"), std::nullopt) << damage << ' ' << index;
        EXPECT_EQ(service().otherHolderOfUid("O-25030500001", "25030500001"), std::nullopt) << damage << ' ' << index;
        EXPECT_THAT(log_.entries.take(), Contains(AllOf(Field(&test::Coded::code, errc::kSalesDatabase),
                                                        Field(&test::Coded::text, namesTheMend(index)))))
            << damage << ' ' << index;
    }
}

/// Books made by an earlier build may hold indexes of transaction identifiers and of locations' Ids. Neither is asked
/// any more: a POS's question for a document by its identifier gets the newest that the table holds, and a location's
/// Id is found among the table's rows.
TEST_F(DamagedIndex, AnEarlierBuildsIndexesOfTransactionsAndLocationsAreNotAsked)
{
    service();
    exec(
        "CREATE INDEX IF NOT EXISTS idx_receipt_transaction ON Receipt (transactionId);"
        "CREATE INDEX IF NOT EXISTS idx_location_uid ON Location (uid COLLATE NOCASE)");
    store(receipt("25030500001"), "T-1");
    damageIndex("idx_receipt_transaction",
                "CREATE INDEX idx_receipt_transaction ON Receipt (transactionId) WHERE transactionId IS NULL",
                [&] { store(receipt("25030500002"), "T-1"); });
    damageIndex("idx_location_uid", "CREATE INDEX idx_location_uid ON Location (uid) WHERE uid IS NULL",
                [&] { service().storeLocationUid("O-PLACE"); });
    ASSERT_THAT(integrityCheck(), AllOf(HasSubstr("idx_receipt_transaction"), HasSubstr("idx_location_uid")));

    EXPECT_EQ(figures(ClosureKind::DocumentByTransaction, {"T-1", ""}).uniqueNumber, "25030500002");
    EXPECT_TRUE(service().holdsLocationUid("o-place"));
}

/// A late sale is stored unless the books hold it, and a UID is written to the documents of its number: a number that
/// the index lost, or holds under another value, neither books a sale twice nor gives another document its UID, also
/// when it was stored after later ones.
TEST_F(DamagedIndex, NoSaleIsBookedTwiceNorAUidGivenToAnotherThroughADamagedIndexOfNumbers)
{
    damageIndex("idx_receipt_number",
                "CREATE INDEX idx_receipt_number ON Receipt (uniqueNumber) WHERE uniqueNumber < '0'",
                [&] { store(receipt("25030500001")); });
    auto other = receipt("25030500002");
    other.okp = "25030500009";
    damageIndex("idx_receipt_number", "CREATE INDEX idx_receipt_number ON Receipt (okp)", [&] { store(other); });
    damageIndex("idx_receipt_number",
                "CREATE INDEX idx_receipt_number ON Receipt (uniqueNumber) WHERE uniqueNumber < '0'",
                [&] { store(receipt("25030400009")); });
    ASSERT_THAT(integrityCheck(), HasSubstr("idx_receipt_number"));

    for (const char* number : {"25030500001", "25030400009"})
        EXPECT_FALSE(service().storeMissingReceipt(kChdu, true, receipt(number), kRates, "")) << number;
    EXPECT_TRUE(service().updateReceiptUid("25030500001", "O-NEW"));
    EXPECT_TRUE(service().updateReceiptUid("25030400009", "O-LATE"));
    EXPECT_FALSE(service().updateReceiptUid("25030500009", "O-WRONG"));
    EXPECT_EQ(rows({"uniqueNumber", "uid"}, "Receipt NOT INDEXED"),
              "'25030500001','O-NEW'; '25030500002','O-25030500002'; '25030400009','O-LATE'");
    EXPECT_THAT(log_.entries.all(), Contains(Field(&test::Coded::text, namesTheMend("idx_receipt_number"))));
}

/// At every start the books' last document is held against the CHDU, and each later one of the CHDU is looked for in
/// them. A number that its index lost, or holds under another value, must neither make a booked sale missing nor hide
/// one that is.
TEST_F(DamagedIndex, TheBooksLastDocumentAndWhetherTheyHoldOneAreReadOverADamagedIndexOfNumbers)
{
    const struct {
        const char* damage;
        const char* index;
        const char* declaredAs;
    } cases[] = {
        {"lost", "idx_receipt_number",
         "CREATE INDEX idx_receipt_number ON Receipt (uniqueNumber) WHERE uniqueNumber < '0'"},
        {"under a higher one", "idx_receipt_number", "CREATE INDEX idx_receipt_number ON Receipt (okp)"},
        {"lost", "idx_receipt_number_id",
         "CREATE INDEX idx_receipt_number_id ON Receipt (uniqueNumber, id) WHERE uniqueNumber < '0'"},
        {"under a higher one", "idx_receipt_number_id", "CREATE INDEX idx_receipt_number_id ON Receipt (okp, id)"},
    };
    int file = 0;
    for (const auto& [damage, index, declaredAs] : cases) {
        startFile(++file);
        store(receipt("25030500001"));
        auto last = receipt("25030500002");
        last.okp = "99123199999";
        damageIndex(index, declaredAs, [&] { store(last); });
        ASSERT_THAT(integrityCheck(), HasSubstr(index)) << damage;

        EXPECT_EQ(service().lastReceiptNumber(), "25030500002") << damage << ' ' << index;
        EXPECT_TRUE(service().holdsReceipt("25030500002")) << damage << ' ' << index;
        EXPECT_FALSE(service().holdsReceipt("25030500003")) << damage << ' ' << index;
    }
}

}  // namespace
}  // namespace nolta::qm3100::dal
