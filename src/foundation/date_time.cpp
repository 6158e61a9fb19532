#include "foundation/date_time.h"

#include <iomanip>
#include <sstream>

#include <fmt/core.h>

#include "platform/code_page.h"

namespace nolta {

std::string formatTime(const std::tm& time, const char* format)
{
    std::ostringstream text;
    text << std::put_time(&time, format);
    return text.str();
}

std::string dateTimeText(std::time_t moment)
{
    const std::tm time = localTime(moment);
    return fmt::format(fmt::runtime(" Deň: {} Mesiac: {} Rok: {} Čas: {}"_cp1250), time.tm_mday, time.tm_mon + 1,
                       time.tm_year + 1900, formatTime(time, "%T"));
}

std::tm parseDateTime(std::string_view text)
{
    std::tm time = localNow();
    if (text.empty())
        return time;
    std::istringstream(std::string(text)) >> std::get_time(&time, kIsoDateTimeFormat);
    time.tm_isdst = -1;  // Today's daylight saving says nothing about that day's.
    return time;
}

}  // namespace nolta
