#include "foundation/date_time.h"

#include <algorithm>
#include <iomanip>
#include <optional>
#include <sstream>

#include <fmt/core.h>

#include "platform/code_page.h"

namespace nolta {
namespace {

bool isDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

/// "Z", "+01:00", "-0530" or "+02" in seconds east of UTC; nothing for any other text.
std::optional<long> utcOffsetOf(std::string_view text)
{
    if (text == "Z" || text == "z")
        return 0;
    if (text.size() < 3 || (text[0] != '+' && text[0] != '-'))
        return std::nullopt;
    const int sign = text[0] == '-' ? -1 : 1;
    const std::string_view hours = text.substr(1, 2);
    std::string_view minutes = text.substr(3);
    if (minutes.starts_with(':'))
        minutes.remove_prefix(1);
    if (!isDigits(hours) || !(minutes.empty() || (minutes.size() == 2 && isDigits(minutes))))
        return std::nullopt;
    const long value =
        std::stol(std::string(hours)) * 3600 + (minutes.empty() ? 0 : std::stol(std::string(minutes)) * 60);
    return sign * value;
}

}  // namespace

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

std::tm parseDateTimeToLocal(std::string_view text)
{
    std::istringstream in{std::string(text)};
    std::tm written{};
    in >> std::get_time(&written, kIsoDateTimeFormat);
    if (in.fail())
        return parseDateTime(text);
    std::string zone;
    std::getline(in, zone);
    const std::size_t fraction = zone.starts_with('.') ? zone.find_first_not_of("0123456789", 1) : 0;
    const std::optional<long> offset = utcOffsetOf(std::string_view(zone).substr(std::min(fraction, zone.size())));
    if (!offset)
        return parseDateTime(text);
    return localTime(platform::fromUtcTime(written) - *offset);
}

}  // namespace nolta
