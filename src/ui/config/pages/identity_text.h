#pragma once

#include <string>

namespace nolta::EKasa {
class Auth;
}

namespace nolta::qm3100::ui {

/// What the two documents say of the certificate, the register and its owner: lines ended by LF, in code page 1250.
/// The documents must have passed `validateAuthData`.
std::string identityText(const EKasa::Auth& auth);

}  // namespace nolta::qm3100::ui
