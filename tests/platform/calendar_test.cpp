#include "platform/calendar.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/sandbox.h"

namespace nolta::platform {
namespace {

using namespace std::chrono_literals;

TEST(Calendar, CountsLocalDaysFrom1899)
{
    const test::Sandbox sandbox;
    test::FakeClock clock("2024-12-31T23:59:59");
    EXPECT_EQ(today(), 45657);
    sleepFor(1s);  // Still the old year in UTC.
    EXPECT_EQ(today(), 45658);

    const std::tm first = dateOfDayNumber(0);
    EXPECT_EQ(std::tuple(first.tm_year, first.tm_mon, first.tm_mday), std::tuple(-1, 11, 30));
    EXPECT_EQ(dayNumber(first), 0);
}

TEST(Calendar, TakesTheOffsetOfTheGivenMoment)
{
    const test::Sandbox sandbox;
    EXPECT_EQ(utcOffset(test::moment("2025-03-30T01:59:59")), 1h);
    EXPECT_EQ(utcOffset(test::moment("2025-03-30T03:00:00")), 2h);
}

}  // namespace
}  // namespace nolta::platform
