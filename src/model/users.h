#pragma once

#include <string_view>

#include "settings/configuration.h"

namespace nolta::qm3100::bll {

/// The first user of that name if the password is theirs, else null. It needs no model, so that an installer can log
/// in to correct the setting that keeps the model from starting.
UserAccount* authenticateUser(Configuration& config, std::string_view name, std::string_view password);

}  // namespace nolta::qm3100::bll
