/*
 * Pins down how the SQLite wrapper converts values on their way in and out, and how its
 * transactions begin and end. Most tests use an in-memory database, so they share no state; the
 * test with two writers needs a real file that both connections can open. Values are bound to `?`
 * marks and read back by column name, and errors are checked by type and, where it matters, by
 * message.
 */
#include <gmock/gmock.h>

#include "storage/sqlite/database.h"
#include "support/sandbox.h"

namespace nolta::qm3100::dal {
namespace {

using testing::HasSubstr;
using testing::StartsWith;
using testing::ThrowsMessage;

// Binds `text` as a string and reads it back as `T`, so the conversion under test is the one made
// by `get()`.
template <typename T>
T read(const std::string& text)
{
    return SQLite3Database(":memory:").query("SELECT ? AS value", text).get<T>("value");
}

TEST(SQLite3Statement, BindsEachTypeAsItself)
{
    SQLite3Database database(":memory:");
    // `quote()` reveals how SQLite stored a value: text gets quotes and numbers do not. So 'V'
    // must arrive as text and not as a character code, an empty view as '' and not as NULL, and
    // the byte \xE8 unchanged.
    const std::pair<SQLite3Value, std::string> cases[] = {
        {std::uint16_t{65535}, "65535"},
        {std::int16_t{-1}, "-1"},
        {std::int64_t{1} << 40, "1099511627776"},
        {true, "1"},
        {12.5, "12.5"},
        {'V', "'V'"},
        {std::string_view{}, "''"},
        {"it's \xE8", "'it''s \xE8'"},
        {std::optional<int>{}, "NULL"},
        {std::optional{7}, "7"},
    };
    for (const auto& [value, quoted] : cases)
        EXPECT_EQ(database.query("SELECT quote(?) AS value", value).get<std::string>("value"), quoted);
}

TEST(SQLite3Statement, RefusesValuesThatDoNotFit)
{
    SQLite3Database database(":memory:");
    EXPECT_THAT([&] { database.prepare("SELECT ?", 1, 2); },
                ThrowsMessage<SQLite3Error>("Count of arguments does not equal count of questionmarks"));
    // The question mark inside the literal is counted, so two arguments pass the count check;
    // SQLite knows just one parameter, and binding the second fails.
    EXPECT_THAT([&] { database.prepare("SELECT '?', ?", 1, 2); },
                ThrowsMessage<SQLite3Error>(HasSubstr("out of range")));

    auto statement = database.prepare("SELECT ?", 1);
    // A statement that has run accepts no new values until it is reset.
    EXPECT_THROW(statement.run().bind(2), SQLite3Error);
    EXPECT_NO_THROW(statement.reset().bind(2).run());
}

TEST(SQLite3ResultSet, ReadsWhatItCanAndZeroOtherwise)
{
    EXPECT_EQ(read<int>(" 12.7"), 12);
    EXPECT_EQ(read<int>("abc"), 0);
    // Reading stops at the first character that does not belong to the number, so a decimal comma
    // cuts off the fraction.
    EXPECT_EQ(read<double>("12,5"), 12);
    EXPECT_EQ(read<char>("  Vb"), 'V');
    EXPECT_EQ(read<std::string>(" a b\nc"), " a b");
    EXPECT_TRUE(read<bool>("1"));
    EXPECT_FALSE(read<bool>("2"));
    EXPECT_EQ(read<std::tm>("").tm_year, 0);

    const auto time = read<std::tm>("2023-05-01 13:45:07");
    // `tm_year` counts from 1900 and `tm_mon` from 0, so 2023 is 123 and May is 4.
    EXPECT_EQ(std::tie(time.tm_year, time.tm_mon, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec),
              std::tuple(123, 4, 1, 13, 45, 7));
}

TEST(SQLite3ResultSet, FindsOnlyTheColumnsOfTheCurrentRow)
{
    // The temporary database is gone after this statement, so the result has to hold its rows
    // itself. It starts on the first row, and of two columns with the same name the first one
    // counts.
    auto rows = SQLite3Database(":memory:").query("SELECT 1 AS CNT, 9 AS CNT UNION ALL SELECT NULL, 9");
    EXPECT_EQ(rows.rowCount(), 2U);
    EXPECT_EQ(rows.get<int>("CNT"), 1);
    EXPECT_THAT([&] { rows.get<int>("cnt"); },
                ThrowsMessage<ColumnNotFound>("There is no column by name: 'cnt' in current resultset"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.get<std::string>("CNT"), "");
    EXPECT_FALSE(rows.next());
    EXPECT_FALSE(rows.next());
    // Past the last row there are no columns, so even a correct name is not found.
    EXPECT_THROW(rows.get<int>("CNT"), ColumnNotFound);
}

TEST(SQLite3Database, SaysWhyItCannotBeInitialized)
{
    EXPECT_THAT([] { SQLite3Database(":memory:", "NONSENSE"); },
                ThrowsMessage<SQLite3Error>(StartsWith("Database can't be initialized: \nResult: 1\tnear")));
}

TEST(TransactionScope, RaisesAFailedCommitAndRollsBack)
{
    // The deferred foreign key lets the INSERT pass and is checked at the commit, which makes the
    // commit fail.
    SQLite3Database database(":memory:", R"sql(
        PRAGMA foreign_keys = ON;
        CREATE TABLE T(id INTEGER PRIMARY KEY, parent REFERENCES T(id) DEFERRABLE INITIALLY DEFERRED))sql");
    {
        // After a failed COMMIT, SQLite keeps the transaction open. The inner block ends the
        // scope, whose destructor has to roll back before the checks that follow.
        TransactionScope transaction(database);
        database.exec("INSERT INTO T VALUES(1, 99)");
        EXPECT_THROW(transaction.commit(), SQLite3Error);
    }
    EXPECT_FALSE(database.inTransaction());
    EXPECT_FALSE(database.query("SELECT * FROM T").hasRow());
}

TEST(TransactionScope, AWriterKeepsOtherWritersOutFromTheStart)
{
    const test::Sandbox sandbox;
    SQLite3Database first(sandbox.path("test.db"), "PRAGMA journal_mode = wal");
    SQLite3Database second(sandbox.path("test.db"));

    const TransactionScope writing(first);
    // The second writer is refused on construction, before it runs any statement. In WAL mode a
    // reader does not wait for the writer.
    EXPECT_THROW(TransactionScope{second}, TransactionInProgressError);
    EXPECT_NO_THROW(TransactionScope(second, Access::Read).commit());
}

}  // namespace
}  // namespace nolta::qm3100::dal
