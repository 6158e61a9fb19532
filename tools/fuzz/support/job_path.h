#pragma once

#include <string_view>

namespace nolta::fuzz {

/// Takes a job from its reading to its printout and its sale record, as the model does for a PX2100-family printer,
/// under the process's configuration. The job may be refused, but only before its request is written.
void processJob(std::string_view job, bool vatPayer);

}  // namespace nolta::fuzz
