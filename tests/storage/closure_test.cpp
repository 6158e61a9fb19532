/*
 * Stores sales in the books and checks the closures and reports drawn from them, as printed text
 * or as figures. A test puts documents in, dated by a settable clock or by a time of their own,
 * then asks for a kind of closure. A daily closure also writes: it marks the open documents with
 * its number, so its place among the other calls matters. The tables are then read directly to see
 * what was closed, also after a failure or damage to an index.
 */
#include "foundation/date_time.h"
#include "foundation/text.h"
#include "storage/sales_fixture.h"

namespace nolta::qm3100::dal {
namespace {

using be::Interval;
using testing::AllOf;
using testing::DoubleNear;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Key;
using testing::Pair;

constexpr double kTolerance = 1e-9;

class Closure : public test::SalesFixture {
protected:
    static SaleRecord document(char type, std::string uniqueNumber, double amount, std::vector<SaleItem> items = {})
    {
        auto sale = receipt(std::move(uniqueNumber), amount);
        sale.type = type;
        // Clears the base and tax that receipt() fills in, so that a document carries only those
        // its test sets.
        sale.bva = sale.tbb = 0;
        sale.items = std::move(items);
        return sale;
    }

    void storeMixedDay()
    {
        auto first = document(
            'b', "25030500001", 34.50,
            {item("1NNN", 24.60), item("4BNN", -2.46), item("2NNN", 11.90), item("7NNN", 0.45), item("3NNC", 0.01)});
        // The discount is already taken off base and tax: 24.60 - 2.46 = 22.14 = 18.00 + 4.14.
        // Rounding stays out of tfa, which holds just the 0.45.
        std::tie(first.tbb, first.bva, first.tbr, first.rva, first.tfa) = std::tuple(18.00, 4.14, 10.00, 1.90, 0.45);
        store(first);

        auto second = document('b', "25030500002", 25.26,
                               {item("GNNN", 10.50), item("3NNP", 20), item("8ANN", -0.30), item("1NON", 1.23),
                                item("4AON", -6.15), item("6ANC", -0.02)});
        // Base and tax turn negative where returns outweigh sales: 1.23 - 6.15 = -4.92 = -4.00 -
        // 0.92. The 19.70 is 20 less 0.30.
        std::tie(second.tbb, second.bva, second.tb3, second.va3, second.tfa) =
            std::tuple(-4.00, -0.92, 10.00, 0.50, 19.70);
        second.tenders = {{1, 5.25}, {2, 20.01}};
        store(second);

        store(document('B', "25030500003", 100, {item("6ANC", -0.02)}));
        store(document('V', "25030500004", 50));
        store(document('v', "25030500005", -20));

        clock_.set("2025-03-05T17:45:40");
        auto invalid = document('N', "25030500006", 10, {item("1NNN", 9.23), item("7NNN", 1), item("4BNN", -0.23)});
        std::tie(invalid.tbb, invalid.bva, invalid.tfa) = std::tuple(7.32, 1.68, 1.00);
        store(invalid);

        auto failed = receipt("25030500007", 999);
        // Keeps the document out of the report's figures and range, which ends at 25030500006, yet
        // a daily closure still marks it as closed.
        failed.errCode = -100;
        store(failed);
    }

    std::string report(ClosureKind kind)
    {
        // The length counts bytes of the CP1250 text, so it is checked before the conversion,
        // which makes letters such as Č longer.
        const int length = service().makeClosureReport(kChdu, kind);
        EXPECT_EQ(length, std::ssize(service().reportText()));
        return cp1250ToUtf8(service().reportText());
    }

    // With Daily this closes the open documents just as a report does, though no text is asked
    // for.
    ClosureFigures figures(ClosureKind kind, const Interval& interval = {})
    {
        return service().readSaleSummary(kChdu, kind, interval);
    }
};

TEST_F(Closure, OfAMixedDayMatchesTheOneWorkedByHand)
{
    storeMixedDay();
    clock_.set("2025-03-05T18:30:12");
    // Base at 23% is 18.00 - 4.00, tax 4.14 - 0.92, and the turnover 34.50 + 25.26 + 100 = 159.76.
    // The invoice shows 100.02 because its rounding of -0.02 is counted in the -0.04 above it.
    // Cash is 34.50 + 5.25 + 100 + 50 - 20 = 169.75, and the negative turnover -2.46 + 1.23 - 6.15
    // = -7.38. The invalid document has its own line and adds to nothing else.
    EXPECT_EQ(report(ClosureKind::Daily),
              "----------------------------------------\r\n"
              "            DENNÁ UZÁVIERKA\r\n"
              "----------------------------------------\r\n"
              "Číslo DU: 1\r\n"
              "Dátum tlače:         05.03.2025 18:30:12\r\n"
              "Od:  25030500001  -  05.03.2025 08:00:00\r\n"
              "Do:  25030500006  -  05.03.2025 17:45:40\r\n"
              "-- Obrat--------------------------------\r\n"
              "[DPH] [Základ]       [Daň]    [Obrat]\r\n"
              "23%      14.00       3.22      17.22 EUR\r\n"
              "19%      10.00       1.90      11.90 EUR\r\n"
              " 5%      10.00       0.50      10.50 EUR\r\n"
              " 0%                            20.00 EUR\r\n"
              "Rozpis oslobodených obratov od DPH:\r\n"
              "- Prenesená povinnosť          20.00 EUR\r\n"
              "Vratné obaly predaj             0.45 EUR\r\n"
              "Vratné obaly výkup             -0.30 EUR\r\n"
              "Zaokrúhlenie            \r\n"
              "  - kladné zaokrúhlenie         0.01 EUR\r\n"
              "  - záporné zaokrúhlenie       -0.04 EUR\r\n"
              "Úhrada Faktúry                100.02 EUR\r\n"
              "--------- Rekapitulácia obratu ---------\r\n"
              "         34.00       5.62     159.76 EUR\r\n"
              "-- POHYBY ----------- Počet --- Suma ---\r\n"
              "Faktúry                  1    100.00 EUR\r\n"
              "Neplatné                 1     10.00 EUR\r\n"
              "Doklady                  2     59.76 EUR\r\n"
              "Vklad\r\n"
              "  - Hotovosť:            1     50.00 EUR\r\n"
              "Výber\r\n"
              "  - Hotovosť:            1    -20.00 EUR\r\n"
              "-- ZÁPORNÉ POLOŽKY ---------------------\r\n"
              "Zľava                    1     -2.46 EUR\r\n"
              "-- OPRAVNÉ POLOŽKY ---------------------\r\n"
              "Oprava predaja           1      1.23 EUR\r\n"
              "Vrátenie tovaru          1     -6.15 EUR\r\n"
              "----------------------------------------\r\n"
              "ZÁPORNÝ OBRAT                  -7.38 EUR\r\n"
              "-- ROZPIS PLATIDIEL --------------------\r\n"
              "Hotovosť:                     169.75 EUR\r\n"
              "Platobná karta:                20.01 EUR\r\n");
}

TEST_F(Closure, OnlyADailyOneWithDocumentsClosesAndTakesANumber)
{
    // With nothing to close, the report names no first document and takes no number: the first
    // real closure below is still 1.
    EXPECT_THAT(report(ClosureKind::Daily), HasSubstr("Od:   NEEXISTUJE  -  05.03.2025 08:00:00"));
    storeMixedDay();
    for (const auto kind : {ClosureKind::Intermediate, ClosureKind::Monthly, ClosureKind::Range})
        report(kind);
    EXPECT_TRUE(service().countUnclosedReceipts());

    EXPECT_THAT(report(ClosureKind::Daily), HasSubstr("DU: 1\r\n"));
    EXPECT_FALSE(service().countUnclosedReceipts());
    // Prints the number that the next closure would have without taking it; the eighth document is
    // closed under 2 afterwards.
    EXPECT_THAT(report(ClosureKind::Daily), HasSubstr("DU: 2\r\n"));

    store(receipt("25030500008"));
    EXPECT_EQ(figures(ClosureKind::Daily).dailySales.at('b').count, 1U);
    EXPECT_EQ(figures(ClosureKind::Monthly).dailySales.at('b').count, 3U);
    EXPECT_EQ(rows({"id", "date"}, "DailySummary"), "1,'2025-03-05 17:45:40'; 2,'2025-03-05 17:45:40'");
    EXPECT_EQ(rows({"summaryId", "COUNT(*)"}, "Receipt GROUP BY summaryId"), "1,7; 2,1");
}

TEST_F(Closure, AFailureIsRaisedUnloggedAndClosesNothing)
{
    store(receipt("25030500001"));
    // Leaves a report behind, so the empty text expected below shows that a failed closure clears
    // it.
    report(ClosureKind::Intermediate);
    // RAISE(FAIL) undoes nothing by itself and leaves the transaction open, so a DailySummary row
    // already written goes only if the closure rolls back.
    exec("CREATE TRIGGER Fault BEFORE UPDATE ON Receipt BEGIN SELECT RAISE(FAIL, 'disk'); END");

    EXPECT_THROW(report(ClosureKind::Daily), SQLite3Error);
    EXPECT_THAT(log_.entries.all(), IsEmpty()) << "Whoever asked for the closure logs it";
    EXPECT_EQ(service().reportText(), "");
    EXPECT_EQ(rows({"id"}, "DailySummary"), "");
    EXPECT_TRUE(service().countUnclosedReceipts());
}

/// A damaged file's index of open documents, as `PRAGMA integrity_check` reports it, would have a day closed with
/// another day's figures, and a document left open for good. The closure refuses for as long as the damage stays,
/// closes nothing, and names the file and its check; rebuilt, the index closes the day whole.
TEST_F(Closure, ADamagedIndexOfOpenDocumentsClosesNothingAndTheMessageNamesItsCheck)
{
    // SQLite keeps the index as it is declared while it writes; a changed declaration has it miss what it should hold.
    const auto behindTheIndex = [&](const std::string& declaredAs, const std::string& change) {
        // Rewrites only the text of the declaration; the entries of the index stay as they are.
        const auto declare = [&](const std::string& condition) {
            exec(
                "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = 'CREATE INDEX idx_receipt_open ON "
                "Receipt (summaryId) WHERE " +
                condition + "' WHERE name = 'idx_receipt_open'");
        };
        declare(declaredAs);
        exec(change);
        // Puts the usual condition back, so that the closure meets a normal declaration over
        // entries that no longer fit the table.
        declare("summaryId = 0");
    };
    const struct {
        const char* damage;
        std::function<void()> make;
        const char* closedAfterRepair;
    } cases[] = {
        {"an open document missing",
         [&] {
             // The new row has summaryId 0 by default, which the condition in force does not
             // cover, so it gets no entry.
             behindTheIndex("summaryId = 1",
                            "INSERT INTO Receipt (uniqueNumber, errCode, type, amount) VALUES "
                            "('25030500004', 1, 'b', 4)");
         },
         "1,1; 2,2; 2,3; 2,4"},
        {"a closed document listed",
         [&] {
             // Neither the old value 0 nor the new 1 matches 9, so the document's entry as an open
             // one stays.
             behindTheIndex("summaryId = 9", "UPDATE Receipt SET summaryId = 1 WHERE uniqueNumber = '25030500002'");
         },
         "1,1; 1,2; 2,3"},
        {"a closed document opened again",
         [&] {
             // The reopened document gets no entry as an open one; after the repair it is closed
             // again, under 2.
             behindTheIndex("summaryId = 9", "UPDATE Receipt SET summaryId = 0 WHERE uniqueNumber = '25030500001'");
         },
         "2,1; 2,2; 2,3"},
    };
    int file = 0;
    for (const auto& [damage, make, closedAfterRepair] : cases) {
        path_ = sandbox_.path("sales-" + std::to_string(++file) + ".db");
        reopen();
        store(receipt("25030500001"));
        report(ClosureKind::Daily);
        store(receipt("25030500002"));
        store(receipt("25030500003"));
        make();
        ASSERT_THAT(rows({"integrity_check"}, "pragma_integrity_check"), HasSubstr("idx_receipt_open")) << damage;
        // NOT INDEXED reads the table itself, so the damage cannot distort the comparison.
        const std::string before = rows({"summaryId", "id"}, "Receipt NOT INDEXED");

        for (const auto kind : {ClosureKind::Daily, ClosureKind::Intermediate, ClosureKind::Daily}) {
            try {
                report(kind);
                ADD_FAILURE() << damage << ": closed";
            } catch (const SQLite3Error& error) {
                EXPECT_FALSE(error.mayPass()) << damage;
                EXPECT_THAT(error.what(), AllOf(HasSubstr(path_),
                                                HasSubstr(R"(sqlite3 ")" + path_ + R"(" "PRAGMA integrity_check")")))
                    << damage;
            }
        }
        EXPECT_EQ(rows({"id"}, "DailySummary"), "1") << damage;
        EXPECT_EQ(rows({"summaryId", "id"}, "Receipt NOT INDEXED"), before) << damage;

        // Rebuilds the entries from the table. The next closure is number 2, so the refusals used
        // none up.
        exec("REINDEX");
        EXPECT_THAT(report(ClosureKind::Daily), HasSubstr("Číslo DU: 2\r\n")) << damage;
        EXPECT_EQ(rows({"summaryId", "id"}, "Receipt NOT INDEXED"), closedAfterRepair) << damage;
    }
}

/// Numbers and clocks need not run together, as after the clock was set back: each end of a closure is one document,
/// the lowest number and the highest, each with its own time.
TEST_F(Closure, EachEndIsOneDocumentWithItsOwnTime)
{
    // The lowest number has the latest time, so the start lies after the end. The earliest and
    // latest times taken separately would print 08:00 and 10:00, neither of them at its own
    // document.
    for (const auto& [number, time] : {std::pair("25030500002", "2025-03-05T08:00:00"),
                                       {"25030500001", "2025-03-05T10:00:00"},
                                       {"25030500003", "2025-03-05T09:00:00"}}) {
        auto sale = receipt(number);
        sale.issuedAt = parseDateTime(time);
        store(sale);
    }
    EXPECT_THAT(report(ClosureKind::Intermediate), HasSubstr("Od:  25030500001  -  05.03.2025 10:00:00\r\n"
                                                             "Do:  25030500003  -  05.03.2025 09:00:00\r\n"));
}

/// Closures are numbered by the books' 64-bit ids.
TEST_F(Closure, ItsNumberIsPrintedWhole)
{
    service();
    // The largest signed 32-bit number; the next closure's 2147483648 no longer fits one.
    exec("INSERT INTO DailySummary (id, date) VALUES (2147483647, '2025-03-04 20:00:00')");
    store(receipt("25030500001"));
    EXPECT_THAT(report(ClosureKind::Intermediate), HasSubstr("Číslo DU: 2147483648\r\n"));
    EXPECT_THAT(report(ClosureKind::Daily), HasSubstr("Číslo DU: 2147483648\r\n"));
    EXPECT_EQ(rows({"summaryId"}, "Receipt"), "2147483648");
    EXPECT_EQ(figures(ClosureKind::Intermediate).dailyCloseNumber, 2147483649);
}

TEST_F(Closure, NeedsAChduIdentifier)
{
    store(receipt("25030500001"));
    report(ClosureKind::Intermediate);

    // An empty identifier gives -1 here and an exception below. Neither touches the earlier
    // report, unlike a closure that fails on its way, which clears it.
    EXPECT_EQ(service().makeClosureReport("", ClosureKind::Daily), -1);
    EXPECT_THROW(service().readSaleSummary("", ClosureKind::Daily), std::invalid_argument);
    EXPECT_NE(service().reportText(), "");
    EXPECT_TRUE(service().countUnclosedReceipts());
}

TEST_F(Closure, SelectsByDaysMonthAndNumbers)
{
    // The last digits of each number are its place in the list, and the cases name the places at
    // both ends. Most times lie right at midnight, where a limit that is off by a second shows.
    const std::pair<const char*, const char*> documents[] = {
        {"2024-10-26T23:59:59", "24102600001"}, {"2024-10-27T00:00:00", "24102700002"},
        {"2024-10-27T23:59:59", "24102700003"}, {"2024-10-28T00:00:00", "24102800004"},
        {"2024-11-30T23:59:59", "24113000005"}, {"2024-12-01T00:00:00", "24120100006"},
        {"2024-12-31T23:59:59", "24123100007"}, {"2025-01-01T00:00:00", "25010100008"},
    };
    for (const auto& [time, number] : documents) {
        clock_.set(time);
        store(receipt(number));
    }
    // Set once the documents are stored: Monthly without an interval takes this month, and a range
    // without an end date stops here, so it includes 6 but not 7.
    clock_.set("2024-12-15T12:00:00");
    // Midnight plus 24 hours would be 23:00 and lose the document of 23:59:59.
    const auto longDay = test::moment("2024-10-27T00:00:00");  // 25 hours long in Slovakia.
    auto monthAndNumbers = Interval("24102700003", "25010100008");
    monthAndNumbers.from = longDay;
    // Month and numbers must then both hold: the numbers allow 3 to 8 and October 1 to 4, which
    // leaves 3 and 4.
    monthAndNumbers.flags |= Interval::kMonth;

    // Two given numbers are both included, but a single one is left out: after 3 the range starts
    // at 4, and before 3 it ends at 2. The quotes in the last number are matched as plain text and
    // find nothing, hence 0 and 0.
    const std::tuple<ClosureKind, Interval, std::uint32_t, std::uint32_t> cases[] = {
        {ClosureKind::Monthly, {}, 6, 7},
        {ClosureKind::Range, {}, 1, 8},
        {ClosureKind::Range, Interval::ofDates(longDay, longDay), 2, 3},
        {ClosureKind::Range, Interval::ofDates(longDay, 0), 2, 6},
        {ClosureKind::Range, Interval::ofMonth(longDay), 1, 4},
        {ClosureKind::Range, {"24102700003", "24113000005"}, 3, 5},
        {ClosureKind::Range, {"24102700003", ""}, 4, 8},
        {ClosureKind::Range, {"", "24102700003"}, 1, 2},
        {ClosureKind::Range, monthAndNumbers, 3, 4},
        {ClosureKind::DocumentByNumber, {"x') OR ('' = '", ""}, 0, 0},
    };
    for (const auto& [kind, interval, first, last] : cases) {
        const auto result = figures(kind, interval);
        EXPECT_EQ(std::pair(result.from.number, result.to.number), std::pair(first, last));
    }
}

/// The last day that the books can date a document has no day after it.
TEST_F(Closure, ARangeThatEndsOnTheLastDayCountsEverythingUpToIt)
{
    const std::pair<const char*, const char*> documents[] = {{"2026-12-29T10:00:00", "26122900001"},
                                                             {"9999-12-31T23:59:59", "99123100002"}};
    for (const auto& [time, number] : documents) {
        auto sale = receipt(number);
        sale.issuedAt = parseDateTime(time);
        store(sale);
    }
    const auto day = [](const char* date) { return test::moment(std::string(date) + "T00:00:00"); };
    // A limit one day after 9999-12-31 would read 10000-01-01, which as text sorts before
    // 2026-12-29 and would leave the range empty. The last case checks that an ordinary end still
    // shuts out later documents.
    const std::tuple<const char*, Interval, std::uint32_t, std::uint32_t> cases[] = {
        {"to the last day", Interval::ofDates(day("2026-12-29"), day("9999-12-31")), 1, 2},
        {"the last day", Interval::ofDates(day("9999-12-31"), day("9999-12-31")), 2, 2},
        {"the last month", Interval::ofMonth(day("9999-12-01")), 2, 2},
        {"to an earlier year", Interval::ofDates(day("2026-12-29"), day("3000-12-31")), 1, 1},
    };
    for (const auto& [range, interval, first, last] : cases) {
        const auto result = figures(ClosureKind::Range, interval);
        EXPECT_EQ(std::pair(result.from.number, result.to.number), std::pair(first, last)) << range;
    }
}

TEST_F(Closure, AnOddDocumentNumberDoesNotBlockIt)
{
    // One number has letters in its running part, the other more digits than 32 bits hold. Both
    // ends come out as 0, yet the closure goes through.
    store(receipt("250305ABCDE"));
    store(receipt("25030599999999999"));
    const auto result = figures(ClosureKind::Daily);
    EXPECT_EQ(std::pair(result.from.number, result.to.number), std::pair(0U, 0U));
    EXPECT_FALSE(service().countUnclosedReceipts());
}

TEST_F(Closure, KeepsTheRatesThatWereInForceAtEachSale)
{
    auto sale = document('b', "25030500001", 12);
    std::tie(sale.tbb, sale.bva) = std::pair(10, 2);
    service().storeReceipt(kChdu, true, sale, {20, 10, 5, 0, 0, 0}, "");
    sale = receipt("25030500002", 12.30);
    // These two count under 20 although the sale itself is at 23: with the first sale, 10 + 2 + 5
    // + 1 = 18, of which tax is 2 + 1 = 3.
    std::tie(sale.tb1o, sale.va1o) = std::pair(5, 1);
    store(sale);

    const auto vats = figures(ClosureKind::Intermediate).vats;
    EXPECT_THAT(vats, ElementsAre(Key(0), Key(5), Key(10), Key(19), Key(20), Key(23)));
    EXPECT_NEAR(vats.at(20).amount, 18, kTolerance);
    EXPECT_NEAR(vats.at(20).tax, 3, kTolerance);
    EXPECT_NEAR(vats.at(23).amount, 12.30, kTolerance);
}

TEST_F(Closure, ASingleDocumentIsTheNewestValidOneWithItsIdentifier)
{
    // Three documents share this identifier. The newest is invalid, so the search has to pass over
    // it to 25030500002, and the apostrophe has to reach the query as part of the text.
    store(document('B', "25030500001", 70), "it's mine");
    auto meant = document('B', "25030500002", 100, {item("6ANC", -0.02)});
    std::tie(meant.number, meant.isParagon, meant.rndNeg) = std::tuple(2, true, -0.02);
    std::tie(meant.okp, meant.mailAddr) = std::pair("OKP", "a@b.sk");
    store(meant, "it's mine");
    store(document('N', "25030500003", 5), "it's mine");

    for (const auto& result : {figures(ClosureKind::DocumentByTransaction, {"it's mine", ""}),
                               figures(ClosureKind::DocumentByNumber, {"25030500002", ""})}) {
        EXPECT_EQ(std::tie(result.uniqueNumber, result.number, result.billType, result.transactionId),
                  std::tuple("25030500002", 2, "PUF", "it's mine"));
        EXPECT_EQ(std::tie(result.uid, result.okp, result.mailAddr), std::tuple("O-25030500002", "OKP", "a@b.sk"));
        EXPECT_EQ(std::tie(result.amount, result.round, result.date.tm_mday, result.dateReg.tm_hour),
                  std::tuple(100, -0.02, 5, 8));
        // The amount of 100 less its rounding of -0.02, which is reported by itself under RND and
        // at the rate 0.
        EXPECT_NEAR(result.invoicePayments, 100.02, kTolerance);
        EXPECT_THAT(result.payments, ElementsAre(Pair(1, 100)));
        EXPECT_THAT(result.specialRegulations, ElementsAre(Pair("RND", DoubleNear(-0.02, kTolerance))));
        EXPECT_NEAR(result.vats.at(0).amount, -0.02, kTolerance);
    }
    EXPECT_EQ(figures(ClosureKind::DocumentByNumber, {"25030500003", ""}).uniqueNumber, "");
}

}  // namespace
}  // namespace nolta::qm3100::dal
