#pragma once

#include <string>
#include <string_view>

namespace nolta::EKasa {

/// The SWID, which names this program together with the connected CHDU to the tax authority.
/// Raises -557 unless the CHDU's model and version are ones that the program is certified with.
std::string softwareId();

/// The SHA-1 digest as 40 upper-case hexadecimal digits.
std::string sha1Hex(std::string_view bytes);

}  // namespace nolta::EKasa
