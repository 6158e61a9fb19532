#pragma once

#include <string>

namespace nolta::platform {

/// This computer's first IPv4 address in a network, or "127.0.0.1" when it is in none.
std::string localAddress();

}  // namespace nolta::platform
