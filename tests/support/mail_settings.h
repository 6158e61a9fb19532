#pragma once

#include <string>
#include <system_error>

#include "platform/files.h"
#include "settings/configuration.h"
#include "simulators/mail/mail_server.h"

namespace nolta::test {

/// Settings under which `server` takes mail, once its authority is in the CA file.
inline EmailSettings settingsFor(const sim::MailServer& server)
{
    return {.host = "127.0.0.1",
            .port = server.port(),
            .user = sim::MailServer::kUser,
            .pass = sim::MailServer::kPassword,
            .fromAddress = "eKASA PX3100WIN",
            .SSL = true,
            .auth = true,
            .timeout = 60'000};
}

/// Adds an authority to the configured `caFile`, which becomes one in the program's folder if there is none yet.
inline void trust(const std::string& authorityPem)
{
    std::string& caFile = configurationLocator().caFile;
    if (caFile.empty())
        caFile = platform::programFolder() + "/ca.pem";
    if (const auto error = platform::appendToFile(caFile, authorityPem))
        throw std::system_error(error);
}

}  // namespace nolta::test
