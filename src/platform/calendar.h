#pragma once

#include <chrono>
#include <ctime>

namespace nolta::platform {

/// The local calendar time of a moment. Thread-safe.
std::tm localTime(std::time_t moment);

/// The local calendar time of `now()`.
std::tm localNow();

/// The moment of a local calendar time. Fields may be out of range; the time zone decides on daylight saving.
std::time_t fromLocalTime(std::tm local);

/// The moment of a calendar time in UTC.
std::time_t fromUtcTime(std::tm utc);

/// How far local time is ahead of UTC at that moment.
std::chrono::seconds utcOffset(std::time_t moment);

/// Whole days since 30 December 1899, the form in which the settings hold dates.
int dayNumber(const std::tm& date);

/// Midnight of the day with that number.
std::tm dateOfDayNumber(int day);

/// The day number of the local date.
int today();

}  // namespace nolta::platform
