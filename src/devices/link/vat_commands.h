#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace nolta::qm3100::dal {

/// Asks a PX3100 for its seven VAT rates.
std::string vatRatesQueryCommand();

/// Sets the seven VAT rates of a PX3100.
std::string vatRatesSetCommand(const std::array<std::uint16_t, 7>& rates);

}  // namespace nolta::qm3100::dal
