/*
 * Picks the data for a command that brought none and wraps data for the wire; what
 * `substituteAnswer` returns still has to pass through `shapedAnswer`.
 */
#include "model/pos/answers.h"

#include <limits>

#include "devices/fiscal/status_frame.h"
#include "foundation/bytes.h"
#include "foundation/escape_codes.h"

namespace nolta::qm3100::bll {

std::string shapedAnswer(const dal::JobSequence& command, std::string_view data)
{
    if (!command.isReplyCommand())
        return std::string(data);
    // A lone NAK as data is a refusal; framed, it would reach the POS as a one-byte success.
    if (data.empty() || data == verdict(false) || data.size() > std::numeric_limits<std::uint16_t>::max())
        return verdict(false);
    if (command.isRawReplyCommand())
        return std::string(data);
    // 300 bytes go out as ACK, 01 2C, data.
    return (verdict(true) + uint16ToBytesBE(static_cast<std::uint16_t>(data.size()))).append(data);
}

std::string substituteAnswer(const dal::JobSequence& command)
{
    if (command.replyLength() == dal::kStatusFrameSize)
        return dal::statusFrameFor(be::PrinterStatus::NotResponding);
    return command.hasEtxReply() ? std::string{kEtx} : "";
}

std::string verdict(bool accepted)
{
    return {accepted ? kAck : kNak};
}

}  // namespace nolta::qm3100::bll
