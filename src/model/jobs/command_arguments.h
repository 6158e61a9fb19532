#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/interval.h"

// Reads what follows the leading sequence of a command job. `code` is that sequence.

namespace nolta::qm3100::bll {

/// What stands between the sequence and the job's ESC e.
std::string_view commandBody(std::string_view job, std::string_view code);

/// The body up to its first CR, LF or ESC.
std::string commandIdentifier(std::string_view job, std::string_view code);

/// The bytes between ESC F and ETX.
std::string_view rawBlock(std::string_view job);

/// The two lines of ESC X S, document numbers, or of ESC X D, dates as YYYYMMDD. Raises -507 for anything else.
be::Interval reportInterval(std::string_view job, std::string_view code);

/// The switch of ESC + T: 1 or 0, with or without the CR that ends an argument. Nothing for anything else.
std::optional<bool> testModeArgument(std::string_view job);

/// The seven lines of ESC + d; nothing unless each is a whole number.
std::optional<std::array<std::uint16_t, 7>> vatRateArguments(std::string_view job);

}  // namespace nolta::qm3100::bll
