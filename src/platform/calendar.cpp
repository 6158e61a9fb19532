/*
 * Converts between moments, calendar fields and day numbers, taking the present from the
 * replaceable clock. Day numbers are reckoned in UTC, where each day has 86400 seconds, so
 * daylight saving cannot shift them.
 */
#include "platform/calendar.h"

#include "platform/clock.h"

namespace nolta::platform {
namespace {

constexpr int kDayNumberOf1970 = 25569;
constexpr std::time_t kSecondsPerDay = 86400;

}  // namespace

std::tm localTime(std::time_t moment)
{
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

std::tm localNow()
{
    return localTime(currentTime());
}

std::time_t fromLocalTime(std::tm local)
{
    local.tm_isdst = -1;
    return std::mktime(&local);
}

std::time_t fromUtcTime(std::tm utc)
{
    return timegm(&utc);
}

std::chrono::seconds utcOffset(std::time_t moment)
{
    return std::chrono::seconds(localTime(moment).tm_gmtoff);
}

int dayNumber(const std::tm& date)
{
    const std::tm midnight{.tm_mday = date.tm_mday, .tm_mon = date.tm_mon, .tm_year = date.tm_year};
    // Midnight is an exact multiple, so the division is exact before 1970 too: 2 January 1970
    // gives 86400 / 86400 + 25569 = 25570.
    return static_cast<int>(fromUtcTime(midnight) / kSecondsPerDay) + kDayNumberOf1970;
}

std::tm dateOfDayNumber(int day)
{
    const std::time_t midnight = (std::time_t{day} - kDayNumberOf1970) * kSecondsPerDay;
    std::tm date{};
    gmtime_r(&midnight, &date);
    date.tm_isdst = -1;
    return date;
}

int today()
{
    return dayNumber(localNow());
}

}  // namespace nolta::platform
