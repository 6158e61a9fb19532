/*
 * Derives the identifier by hashing a text made of fixed names, the program version and the
 * configured CHDU's model and version, and returns it only when that CHDU is an accepted one.
 */
#include "ekasa/model/software_id.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include "foundation/constants.h"
#include "foundation/errors.h"
#include "platform/code_page.h"
#include "settings/configuration.h"

namespace nolta::EKasa {
namespace {

constexpr short kErrUnsupportedChdu = -557;

std::string identityText(const ChduType& chdu)
{
    return fmt::format("NOLTA TECHNOLOGY|RK3100|{}|{}|{}", chdu.model, kProgramVersion, chdu.version);
}

}  // namespace

std::string softwareId()
{
    const Configuration& config = configurationLocator();
    const ChduType chdu{config.chduModel, config.chduVersion};
    const std::string identity = identityText(chdu);
    // Computed before the check because the error message quotes both the digest and the text
    // behind it.
    std::string id = sha1Hex(identity);
    if (std::ranges::find(kAcceptedChdu, chdu) == kAcceptedChdu.end())
        throw FmException(kErrUnsupportedChdu,
                          "Nepodporovaný typ verzie CHDU, nahrajte novú verziu.\r\nInvalid SWID: "_cp1250 +
                              fmt::format("{}\r\n({})", id, identity));
    return id;
}

std::string sha1Hex(std::string_view bytes)
{
    std::array<unsigned char, SHA_DIGEST_LENGTH> digest{};
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), nullptr, EVP_sha1(), nullptr) != 1)
        throw std::runtime_error("SHA-1 is not available");
    // Two digits per byte keep leading zeros: a byte of 10 becomes "0A", so 20 bytes always give
    // 40 characters.
    return fmt::format("{:02X}", fmt::join(digest, ""));
}

}  // namespace nolta::EKasa
