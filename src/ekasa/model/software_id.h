#pragma once

#include <array>
#include <string>
#include <string_view>

namespace nolta::EKasa {

struct ChduType {
    std::string_view model;
    std::string_view version;

    bool operator==(const ChduType&) const = default;
};

/// The CHDUs that the program is certified with.
inline constexpr std::array kAcceptedChdu{ChduType{"CHDU3100", "1.0.0"}};

/// The SWID, which names this program together with the connected CHDU to the tax authority.
/// Raises -557 unless the CHDU is one of `kAcceptedChdu`.
std::string softwareId();

/// The SHA-1 digest as 40 upper-case hexadecimal digits.
std::string sha1Hex(std::string_view bytes);

}  // namespace nolta::EKasa
