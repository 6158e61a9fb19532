/*
 * Checks that a timestamp is local time followed by the UTC offset in force at that moment. The
 * tests set or advance the fixture's clock, the first also switches the TZ variable, and the
 * results are compared as whole strings.
 */
#include "ekasa/model/timestamp.h"

#include <cstdlib>

#include "ekasa/model/fixtures.h"
#include "foundation/date_time.h"

namespace nolta::EKasa {
namespace {

using namespace test;
using namespace std::chrono_literals;
using Timestamp = EKasaModelTest;

TEST_F(Timestamp, CarriesTheOffsetOfTheTimeZone)
{
    // A POSIX zone text counts hours west of Greenwich as positive, so WEST3:30 comes out as
    // -03:30 and EAST-5:45 as +05:45.
    const std::pair<const char*, std::string> cases[] = {
        {"Europe/Bratislava", "+02:00"}, {"UTC0", "+00:00"}, {"WEST3:30", "-03:30"}, {"EAST-5:45", "+05:45"}};
    for (const auto& [zone, offset] : cases) {
        setenv("TZ", zone, 1);
        // The C library picks up a changed TZ here. The clock is set afterwards, because the same
        // wall-clock text is expected in all four zones.
        tzset();
        clock.set("2024-07-15T14:07:09");
        EXPECT_EQ(ekasaTimestamp(), "2024-07-15T14:07:09" + offset);
    }
}

TEST_F(Timestamp, TellsTheRepeatedHourOfAutumnApart)
{
    clock.set("2025-10-26T01:30:00");
    // Text alone can't name the second 02:30, so the clock is moved in elapsed hours across the
    // end of summer time.
    clock.advance(1h);
    EXPECT_EQ(ekasaTimestamp(), "2025-10-26T02:30:00+02:00");
    clock.advance(1h);
    EXPECT_EQ(ekasaTimestamp(), "2025-10-26T02:30:00+01:00");
}

TEST_F(Timestamp, RefusesAClockFromBeforeTheScheme)
{
    clock.set("2020-06-30T23:59:59");
    EXPECT_EQ(verdictOn(ekasaTimestamp), "-506 EKasa has not been implemented before 2020-06-30T23:59:59+02:00");
    clock.advance(1s);
    EXPECT_EQ(ekasaTimestamp(), "2020-07-01T00:00:00+02:00");
}

TEST_F(Timestamp, AGivenDateGetsTheOffsetOfItsOwnSeason)
{
    // The clock stands in the opposite season to the parsed date, so an offset taken from the
    // current time would fail.
    clock.set("2025-07-15T12:00:00");
    EXPECT_EQ(formatIsoDateTime(parseDateTime("2019-01-05T08:04:03")), "2019-01-05T08:04:03+01:00");
    clock.set("2025-01-15T12:00:00");
    EXPECT_EQ(formatIsoDateTime(parseDateTime("2024-07-05T08:04:03")), "2024-07-05T08:04:03+02:00");
}

}  // namespace
}  // namespace nolta::EKasa
