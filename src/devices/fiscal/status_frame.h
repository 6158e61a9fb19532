#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/fiscal/printer_status.h"

namespace nolta::qm3100::dal {

/// A PX3100 answers ESC DC1 with 'F', 'S', a big-endian status word and 0xAA.
inline constexpr std::size_t kStatusFrameSize = 5;
inline constexpr char kStatusFrameStart = 'F';

/// The gravest condition that the frame reports. Anything but a frame with known bits is a `CommunicationError`.
be::PrinterStatus decodeStatusFrame(std::string_view frame);

/// The status word, whether or not the rest of the frame is valid; 0 when the frame is cut short.
std::uint16_t statusWord(std::string_view frame);

/// The frame that tells a POS of a PX2100-family printer's state: ready, busy, or else not responding.
std::string statusFrameFor(be::PrinterStatus state);

}  // namespace nolta::qm3100::dal
