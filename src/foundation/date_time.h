#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "platform/calendar.h"

namespace nolta {

using platform::localNow;
using platform::localTime;

inline constexpr char kIsoDateTimeFormat[] = "%Y-%m-%dT%H:%M:%S";

/// `strftime`, under no locale.
std::string formatTime(const std::tm& time, const char* format);

/// " Deň: 5 Mesiac: 3 Rok: 2024 Čas: 07:04:09"
std::string dateTimeText(std::time_t moment);

/// Reads `kIsoDateTimeFormat` as far as the text fits it; the other fields are those of the current local time.
std::tm parseDateTime(std::string_view text);

/// Reads a time that another clock wrote, such as "2025-03-14T08:26:57Z" or "2025-03-14T09:26:57.250+01:00", as the
/// local time of that moment. A time without an offset is taken as local already, and one that does not fit
/// `kIsoDateTimeFormat` is read as `parseDateTime` reads it.
std::tm parseDateTimeToLocal(std::string_view text);

}  // namespace nolta
