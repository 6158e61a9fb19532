/*
 * Cuts the arguments out of a command job and checks their shape before any of them becomes a
 * number or a date. Each reader starts from commandBody; those that expect several arguments go on
 * through argumentLines, which splits at CR. Malformed input ends in one of two ways:
 * reportInterval throws, while the optional readers return nothing.
 */
#include "model/jobs/command_arguments.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "foundation/errors.h"
#include "foundation/escape_codes.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "platform/calendar.h"

namespace nolta::qm3100::bll {
namespace {

constexpr std::size_t kDateDigits = 8;
constexpr std::size_t kDocumentNumberDigits = 11;
constexpr std::size_t kMostRateDigits = 4;

[[noreturn]] void refuseRange()
{
    throw FmException(errc::kInvalidData, "Neplatný rozsah prehľadu"_cp1250);
}

// Trims before splitting, so the CR that ends the last argument adds no empty line.
std::vector<std::string> argumentLines(std::string_view job, std::string_view code)
{
    std::vector<std::string> lines;
    for (const std::string_view line : split(trimWhitespace(commandBody(job, code)), '\r'))
        lines.push_back(trim(line));
    return lines;
}

// True for an empty list, so callers compare the number of lines first.
bool areNumbers(const std::vector<std::string>& lines, std::size_t fewestDigits, std::size_t mostDigits)
{
    return std::ranges::all_of(lines, [=](const std::string& line) {
        return isDigits(line) && line.size() >= fewestDigits && line.size() <= mostDigits;
    });
}

// Needs eight digits, already checked by areNumbers. "20240230" splits into 2024, 2 and 30 and is
// refused, as February has no such day.
std::time_t midnightOf(std::string_view digits)
{
    const int year = stringToInt(digits.substr(0, 4));
    const int month = stringToInt(digits.substr(4, 2));
    const int day = stringToInt(digits.substr(6, 2));
    if (!(std::chrono::year(year) / month / day).ok())
        refuseRange();
    return platform::fromLocalTime({.tm_mday = day, .tm_mon = month - 1, .tm_year = year - 1900});
}

}  // namespace

std::string_view commandBody(std::string_view job, std::string_view code)
{
    // Anything ahead of the sequence is dropped along with it.
    const std::size_t start = job.find(code);
    if (start == std::string_view::npos)
        return {};
    job.remove_prefix(start + code.size());
    if (job.ends_with(kEsce))
        job.remove_suffix(kEsce.size());
    return job;
}

std::string commandIdentifier(std::string_view job, std::string_view code)
{
    const std::string_view body = commandBody(job, code);
    // With no terminator, find_first_of gives npos and substr keeps the whole body.
    return std::string(body.substr(0, body.find_first_of("\r\n\x1B")));
}

std::string_view rawBlock(std::string_view job)
{
    const std::string_view body = commandBody(job, kEscF);
    return body.substr(0, body.find(kEtx));
}

be::Interval reportInterval(std::string_view job, std::string_view code)
{
    const std::vector<std::string> ends = argumentLines(job, code);
    // Document numbers stay text, which keeps their leading zeros.
    if (ends.size() == 2 && code == kEscXS && areNumbers(ends, kDocumentNumberDigits, kDocumentNumberDigits))
        return {ends[0], ends[1]};
    if (ends.size() == 2 && code == kEscXD && areNumbers(ends, kDateDigits, kDateDigits))
        return be::Interval::ofDates(midnightOf(ends[0]), midnightOf(ends[1]));
    refuseRange();
}

std::optional<bool> testModeArgument(std::string_view job)
{
    const std::vector<std::string> lines = argumentLines(job, kEscPlusT);
    if (lines.size() != 1 || (lines[0] != "1" && lines[0] != "0"))
        return std::nullopt;
    return lines[0] == "1";
}

std::optional<std::array<std::uint16_t, 7>> vatRateArguments(std::string_view job)
{
    std::array<std::uint16_t, 7> rates{};
    const std::vector<std::string> lines = argumentLines(job, kEscPlusd);
    if (lines.size() != rates.size() || !areNumbers(lines, 1, kMostRateDigits))
        return std::nullopt;
    // Four digits reach 9999 at most, which fits uint16_t, and the count check above keeps the
    // writes inside the array.
    std::ranges::transform(lines, rates.begin(), stringToInt);
    return rates;
}

}  // namespace nolta::qm3100::bll
