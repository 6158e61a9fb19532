/*
 * Produces the attributes that identify one sending, among them a Uuid put together as text in
 * groups of 8, 4, 4, 4 and 12 characters.
 */
#include "ekasa/client/request_header.h"

#include <chrono>

#include <fmt/format.h>

#include "ekasa/model/software_id.h"
#include "ekasa/model/timestamp.h"
#include "foundation/numbers.h"
#include "platform/clock.h"

namespace nolta::EKasa {
namespace {

std::string icoGroup(const std::string& ico)
{
    // Takes the four digits before the last one: "12345678" gives "4567".
    return ico.size() < 6 ? "9753" : ico.substr(ico.size() - 5, 4);
}

std::string timeGroup()
{
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    const auto ticks = std::chrono::duration_cast<Ticks>(platform::now().time_since_epoch());
    // A count of 17 digits loses its first digit and its last four, which leaves twelve digits
    // that step once a millisecond.
    return std::to_string(ticks.count()).substr(1, 12);
}

}  // namespace

Attributes headerAttributes(const Identity& identity)
{
    return {{"RequestDate", ekasaTimestamp()}, {"SwId", softwareId()}, {"Uuid", makeRequestUuid(identity)}};
}

std::string makeRequestUuid(const Identity& identity)
{
    return fmt::format("{}-{}-{}{}-B{}-{}", identity.dic().substr(0, 8), icoGroup(identity.ico()), randomInRange(1, 5),
                       randomInRange(100, 999), randomInRange(100, 999), timeGroup());
}

}  // namespace nolta::EKasa
