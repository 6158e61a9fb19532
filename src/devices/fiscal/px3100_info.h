#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "devices/fiscal/fiscal.h"

// The two forms in which a PX3100 describes its last document.

namespace nolta::qm3100::dal {

inline constexpr std::size_t kInfoLineCount = 16;

/// Reads the last 16 lines of an answer to ESC I over `record`. The result is `ok` when all of them were usable, and
/// its text, made of the usable lines, then ends in ETX.
PrinterInfo readInfoLines(std::string_view answer, be::FullInfo record);

/// Overwrites the fields that the answer to ESC ! I holds, and no others. Broken JSON raises and changes nothing.
void applyDeviceJson(const std::string& json, be::FullInfo& record);

}  // namespace nolta::qm3100::dal
