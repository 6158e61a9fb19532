/*
 * Reads dates and numbers of documents from text in several layouts into keys, then checks which
 * lines a filter lets through and which print command it forms. Text too short for a key gives an
 * empty key, while digits that form an impossible date or time throw. Limits on dates, times and
 * numbers are set separately, and a line must meet each one that is set.
 */
#include "ekasa/model/chdu_document_filter.h"

#include <stdexcept>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace nolta::EKasa {
namespace {

using namespace std::chrono;
using Bound = ChduDocumentFilter::Bound;

constexpr local_days kFirstOfJuly{2024y / July / 1};

// Prints the raw std::tm fields, with years from 1900 and months from 0, so 15 July 2024 reads
// 124/6/15.
std::string textOf(const Bound& key)
{
    const std::tm& at = key.calendar;
    return fmt::format("{}/{}/{} {}:{} #{}", at.tm_year, at.tm_mon, at.tm_mday, at.tm_hour, at.tm_min, key.number);
}

TEST(DocumentKey, IsReadFromEachOfItsForms)
{
    // Signs and letters around the digits are skipped. A timestamp needs six digits of number and
    // a date number at least five, otherwise the key stays empty. With a mark such as !R, the text
    // after it counts up to the line's end; without it, the digits are read across the break.
    const std::pair<Bound, const char*> cases[] = {
        {Bound::fromTimestamp("XN 20240715_1030_000123.99"), "124/6/15 10:30 #123"},
        {Bound::fromTimestamp("20240715103000012"), "0/0/0 0:0 #0"},
        {Bound::fromDateNumber("24071500005"), "124/6/15 0:0 #5"},
        {Bound::fromDateNumber("2407151001239"), "124/6/15 0:0 #100123"},
        {Bound::fromDateNumber("2407150005"), "0/0/0 0:0 #0"},
        {Bound::fromKeyedText("7\r!R 24071500005\r9", "!R"), "124/6/15 0:0 #5"},
        {Bound::fromKeyedText("240715\r00005", "!R"), "124/6/15 0:0 #5"},
        {Bound::fromKeyedText("!R240715\r00005", "!R"), "0/0/0 0:0 #0"},
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ(textOf(key), text);
}

TEST(DocumentKey, RefusesAnImpossibleMoment)
{
    for (const char* text :
         {"202413011030000001", "202302291030000001", "202407152400000001", "202407151060000001", "2024--151030000001"})
        EXPECT_THROW(Bound::fromTimestamp(text), std::invalid_argument) << text;
    EXPECT_THROW(Bound::fromDateNumber("240715abcde"), std::invalid_argument);
}

TEST(DocumentFilter, KeepsWhatLiesWithinEveryLimit)
{
    // The limits include both ends. Times apply to each day by itself: 2 July at 00:29 lies
    // between the dates but is dropped.
    ChduDocumentFilter filter;
    filter.setDates(kFirstOfJuly, kFirstOfJuly + days{2});
    filter.setTimes(30min, 1h + 10min);
    filter.setNumbers(5, 9);
    const std::pair<const char*, bool> cases[] = {
        {"20240701 0030 000005", true},  {"20240703 0110 000009", true},  {"20240630 0045 000007", false},
        {"20240704 0045 000007", false}, {"20240702 0029 000007", false}, {"20240702 0111 000007", false},
        {"20240702 0045 000004", false}, {"20240702 0045 000010", false}, {"too short", false},
    };
    for (const auto& [line, kept] : cases)
        EXPECT_EQ(filter.matches(line), kept) << line;

    // Afterwards even the line too short to hold a key passes, since no limit needs one.
    filter.reset();
    for (const auto& [line, kept] : cases)
        EXPECT_TRUE(filter.matches(line)) << line;
}

TEST(DocumentFilter, TheReferenceDateIsNoLimit)
{
    ChduDocumentFilter filter(kFirstOfJuly);
    // Both dates equal to the reference date mean no date limit, so a line from 2023 passes.
    // Moving one of them by a day turns the limit on.
    filter.setDates(kFirstOfJuly, kFirstOfJuly);
    EXPECT_TRUE(filter.matches("20230101 0000 000001"));
    filter.setDates(kFirstOfJuly, kFirstOfJuly + days{1});
    EXPECT_FALSE(filter.matches("20230101 0000 000001"));
}

TEST(DocumentFilter, ThePrintCommandPrefersNumbersToDates)
{
    ChduDocumentFilter filter;
    // Times alone still print everything. With dates they are joined to them and the seconds fall
    // away: 8:05:30 becomes 080500.
    filter.setTimes(8h + 5min + 30s, 0h);
    EXPECT_EQ(filter.printCommand(), "\033@A\r\033e");
    filter.setDates(kFirstOfJuly, kFirstOfJuly + days{1});
    EXPECT_EQ(filter.printCommand(), "\033@D2024070108050020240702000000\r\033e");
    // The dates are still set, but the numbers win, each padded to five digits: 1 and 25 give
    // 0000100025.
    filter.setNumbers(1, 25);
    EXPECT_EQ(filter.printCommand(), "\033@N0000100025\r\033e");
}

}  // namespace
}  // namespace nolta::EKasa
