#pragma once

#include <ctime>
#include <string>

namespace nolta::EKasa {

/// The current local time with its UTC offset, such as "2024-07-15T14:07:09+02:00".
/// Raises InvalidDateException when the clock stands before 1 July 2020, since it must then be wrong.
std::string ekasaTimestamp();

/// The given local date and time in the same form, with the offset that applies on that date.
/// Only the six fields from the year to the second are read.
std::string formatIsoDateTime(const std::tm& local);

}  // namespace nolta::EKasa
