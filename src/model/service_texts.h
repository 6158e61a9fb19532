#pragma once

#include <string>

namespace nolta::OpenSSL {
class Pkcs12;
}

namespace nolta::qm3100::bll {

/// The notice that recommends regular service, with the contents of "service.org" when there is such a file.
std::string serviceText();

std::string certificateExpiryWarning(const OpenSSL::Pkcs12& keyStore);
std::string certificateExpiredNotice(const OpenSSL::Pkcs12& keyStore);

}  // namespace nolta::qm3100::bll
