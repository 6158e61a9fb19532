/*
 * Writes local times in ISO form followed by their UTC offset; both public functions share
 * withOffset() and differ in where the offset comes from.
 */
#include "ekasa/model/timestamp.h"

#include <chrono>

#include <fmt/format.h>

#include "foundation/date_time.h"
#include "foundation/errors.h"
#include "platform/calendar.h"
#include "platform/clock.h"

namespace nolta::EKasa {
namespace {

constexpr std::string_view kEarliestTimestamp = "2020-07-01";

std::string withOffset(const std::tm& local, std::chrono::seconds offset)
{
    // hh_mm_ss splits the size of the offset and keeps its sign apart, so -5400 seconds becomes
    // "-01:30".
    const std::chrono::hh_mm_ss parts{offset};
    return fmt::format("{}{}{:02}:{:02}", formatTime(local, kIsoDateTimeFormat), parts.is_negative() ? '-' : '+',
                       parts.hours().count(), parts.minutes().count());
}

}  // namespace

std::string ekasaTimestamp()
{
    // The offset comes from the moment itself, since a local time occurs twice when summer time ends.
    const std::time_t now = platform::currentTime();
    std::string timestamp = withOffset(localTime(now), platform::utcOffset(now));
    // Comparing as text works because year, month and day come first, each with a fixed width.
    if (timestamp < kEarliestTimestamp)
        throw InvalidDateException("EKasa has not been implemented before " + timestamp);
    return timestamp;
}

std::string formatIsoDateTime(const std::tm& local)
{
    return withOffset(local, platform::utcOffset(platform::fromLocalTime(local)));
}

}  // namespace nolta::EKasa
