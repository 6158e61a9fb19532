#include "devices/link/vat_commands.h"

#include <fmt/format.h>

#include "foundation/escape_codes.h"

namespace nolta::qm3100::dal {

std::string vatRatesQueryCommand()
{
    return {kEsc, '!', 'd', kEsc, 'e'};
}

std::string vatRatesSetCommand(const std::array<std::uint16_t, 7>& rates)
{
    return fmt::format("{0}+d{1}\r{0}e", kEsc, fmt::join(rates, "\r"));
}

}  // namespace nolta::qm3100::dal
