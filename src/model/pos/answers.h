#pragma once

#include <string>
#include <string_view>

#include "intake/job_sequence.h"

// The shapes in which a POS gets its answers. They are those of a PX3100, whichever printer is connected.

namespace nolta::qm3100::bll {

/// The answer as it goes on the wire. Where the command's answer is framed, that is ACK, a big-endian 16-bit length
/// and the data, or a lone NAK when there are none or too many.
std::string shapedAnswer(const dal::JobSequence& command, std::string_view data);

/// The data that, once shaped, end the wait of a POS whose command has failed or has got no answer from the printer.
std::string substituteAnswer(const dal::JobSequence& command);

/// ACK or NAK.
std::string verdict(bool accepted);

}  // namespace nolta::qm3100::bll
