#include "devices/fiscal/status_frame.h"

#include <utility>

#include "foundation/bytes.h"

namespace nolta::qm3100::dal {
namespace {

using enum be::PrinterStatus;

constexpr std::uint16_t kNotRespondingBit = 0x0800;
constexpr std::uint16_t kBusyBit = 0x1000;

/// In order of precedence.
constexpr std::pair<std::uint16_t, be::PrinterStatus> kStatusBits[] = {
    {0x2000, DailyClosureDone}, {0x0080, ChduError},
    {0x0100, ChduFull},         {kNotRespondingBit, NotResponding},
    {kBusyBit, Busy},           {0x0040, DisplayError},
    {0x0020, PrinterError},     {0x8000, ReceiptOpen},
    {0x4000, DailyClosureDue},  {0x0400, AwaitsConfirmation},
    {0x0200, NeedsService},
};

std::string frameOf(std::uint16_t word)
{
    return std::string{kStatusFrameStart, 'S'} + uint16ToBytesBE(word) + '\xAA';
}

}  // namespace

be::PrinterStatus decodeStatusFrame(std::string_view frame)
{
    const std::uint16_t word = statusWord(frame);
    if (frame != frameOf(word))
        return CommunicationError;
    if (word == 0)
        return Ready;
    for (const auto& [bit, status] : kStatusBits) {
        if ((word & bit) != 0)
            return status;
    }
    return CommunicationError;
}

std::uint16_t statusWord(std::string_view frame)
{
    return frame.size() < kStatusFrameSize ? 0 : bytesToUInt16BE(frame.substr(2));
}

std::string statusFrameFor(be::PrinterStatus state)
{
    if (state == Ready)
        return frameOf(0);
    return frameOf(state == Busy ? kBusyBit : kNotRespondingBit);
}

}  // namespace nolta::qm3100::dal
