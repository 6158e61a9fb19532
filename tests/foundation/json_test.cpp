/*
 * Checks the JSON reader and writer. The reader flattens a document into a list of leaf entries
 * that are looked up by name, and the writer gathers named values and prints them as compact,
 * sorted text. Strings are in the program's single-byte code page on both sides.
 */
#include <gtest/gtest.h>

#include "foundation/json_reader.h"
#include "foundation/json_writer.h"
#include "platform/code_page.h"

namespace nolta {
namespace {

using namespace std::string_literals;

TEST(JsonReader, FlattensInDocumentOrder)
{
    JsonReader reader(
        R"({"big":-9007199254740993,"vat":[{"amount":2.5},{"amount":true}],"x":{"name":"Kôň \u010d"},"n":null})"_cp1250);
    // The five leaves are big, the two amounts, name and n; objects and arrays add no entry of
    // their own.
    EXPECT_EQ(reader.parse(), 5);
    // The flag chooses between numbers and other values of the same name, so true finds 2.5,
    // printed with three decimals, and false finds the boolean.
    EXPECT_EQ(reader.value("amount", true), "2.500");
    EXPECT_EQ(reader.value("amount", false), "true");
    EXPECT_EQ(reader.value("big", false), "");
    // This integer is one beyond what a double can hold exactly, so it must not pass through one.
    EXPECT_EQ(reader.value("big", true), "-9007199254740993");
    EXPECT_EQ(reader.value("name", false), "Kôň č"_cp1250);
    EXPECT_EQ(reader.entries()[2].arrayNumber, 1);
    EXPECT_FALSE(reader.entries()[3].inArray);
}

TEST(JsonReader, KeepsWhatPrecedesAFault)
{
    JsonReader reader(R"({"a":1,"b":)");
    // Entries read before the error stay available afterwards. Empty text is no error and gives no
    // entries.
    EXPECT_THROW(reader.parse(), std::runtime_error);
    EXPECT_EQ(reader.value("a", true), "1");
    EXPECT_EQ(JsonReader("").parse(), 0);
}

TEST(JsonWriter, WritesCompactTextInNameOrder)
{
    Json::Object inner;
    inner.add("n", short{-1});
    Json::Object object;
    // The second "type" replaces the first, and an empty date is written as null.
    object.add("type", "first").add("type", 'P').add("Zero", std::tm{}).add("list", std::vector{inner, {}});
    // In std::tm years count from 1900 and months from 0, so 121 and an unset month mean January
    // 2021. The text "null" is written as a bare null, without quotes.
    object.add("date", std::tm{.tm_sec = 5, .tm_mday = 2, .tm_year = 121}).add("inner", inner).add("none", "null");
    object.add("max", 18446744073709551615ull);
    // An object is stored as it was when added, so this late member must not appear in the output.
    inner.add("late", 1);
    EXPECT_EQ(object.toString(), R"({"Zero":null,"date":"2021-01-02T00:00:05","inner":{"n":-1},"list":[{"n":-1},{}],)"
                                 R"("max":18446744073709551615,"none":null,"type":"P"})");
}

TEST(JsonWriter, EscapesWhatWouldBreakTheDocument)
{
    EXPECT_EQ(Json::Object().add("c", '"').add("s", "a/\"\\\n\0\xE1"s).toString(), R"({"c":"\"","s":"a\/\"\\\u000a)"
                                                                                   "\xE1\"}");
}

}  // namespace
}  // namespace nolta
