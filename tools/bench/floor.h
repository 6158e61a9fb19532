#pragma once

#include <filesystem>
#include <string>

#include <curl/curl.h>
#include <sqlite3.h>

#include "simulators/tls/https_server.h"
#include "simulators/tls/openssl_support.h"

namespace nolta::bench {

/// What no program can save itself for a receipt, done with the bare libraries and none of the product's code.
class Floor {
public:
    /// Keeps its files in `folder`. The request is what gets signed and posted.
    Floor(const std::filesystem::path& folder, std::string request);

    /// Two RSA-2048 signatures, a POST on a new TLS connection to a server that only says yes, and a durable commit.
    void run();

private:
    void sign() const;
    void post() const;
    void execute(const char* sql) const;

    const std::string request_;
    const sim::CertificateAuthority authority_;
    const sim::Key key_;
    const sim::HttpsServer server_;
    const sim::Owned<CURL, curl_easy_cleanup> client_{curl_easy_init()};
    sim::Owned<sqlite3, sqlite3_close> database_;
};

}  // namespace nolta::bench
