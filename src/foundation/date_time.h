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

}  // namespace nolta
