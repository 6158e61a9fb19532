/*
 * Composes the service notice and the two certificate messages. All of them draw on the optional
 * file "service.org", which is read afresh for each text, so an edit shows without a restart.
 */
#include "model/service_texts.h"

#include "ekasa/client/crypto/pkcs12.h"
#include "foundation/constants.h"
#include "foundation/date_time.h"
#include "foundation/paths.h"
#include "platform/files.h"

namespace nolta::qm3100::bll {
namespace {

std::optional<std::string> serviceOrganisation()
{
    constexpr std::size_t kMostBytes = 64 * 1024;  // A few lines that a service firm puts beside the program.
    std::error_code ignored;
    // The reason for a failed read is dropped: callers learn only that there is no text, and leave
    // it out.
    return platform::readRegularFile(programFile("service.org"), kMostBytes, ignored);
}

}  // namespace

std::string serviceText()
{
    const auto organisation = serviceOrganisation();
    return "\r\n" + kCareMessage + "\r\n" + (organisation ? *organisation + "\r\n" : "");
}

std::string certificateExpiryWarning(const OpenSSL::Pkcs12& keyStore)
{
    // The service notice is added only when the file can be read; the notice of an expired
    // certificate always has it.
    return "!!! POZOR !!!\r\n\nPlatnosť certifikátu vyprší:\r\n"_cp1250 + dateTimeText(keyStore.notAfter()) +
           (serviceOrganisation() ? "\r\n\n" + serviceText() : "");
}

std::string certificateExpiredNotice(const OpenSSL::Pkcs12& keyStore)
{
    return "Platnosť certifikátu skončila: "_cp1250 + formatTime(localTime(keyStore.notAfter()), "%a %b %e %T %Y\n") +
           "\r\n" + serviceText();
}

}  // namespace nolta::qm3100::bll
