/*
 * Finds a user by name and compares the stored `pass` with the SHA-256 of the given password.
 */
#include "model/users.h"

#include <algorithm>

#include "ekasa/client/crypto/digest.h"

namespace nolta::qm3100::bll {

UserAccount* authenticateUser(Configuration& config, std::string_view name, std::string_view password)
{
    const auto user = std::ranges::find(config.users, name, &UserAccount::name);
    // Points into `config.users`, so changes through it reach the configuration.
    return user != config.users.end() && user->pass == OpenSSL::sha256(password) ? &*user : nullptr;
}

}  // namespace nolta::qm3100::bll
