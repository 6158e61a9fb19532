#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <curl/curl.h>

// For the transports in this folder only: nothing outside it may see a curl type.
namespace nolta::platform {

struct CurlFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using CurlHandle = std::unique_ptr<CURL, CurlFree>;
using CurlList = std::unique_ptr<curl_slist, CurlFree>;

CurlHandle makeCurlHandle();

void append(CurlList& list, std::string_view line);

/// What every connection has in common: no signals, no proxy, and a peer whose name and certificate are checked
/// against `caFile` alone, or against the system's authorities when that is empty. A relative path starts in
/// the program's folder. The program reads the file itself, and only as a regular file, so that a pipe or a device
/// in its place cannot hold the connection up for good: where it cannot, the reason is returned in the operator's
/// words, in code page 1250, and the connection must not be made.
[[nodiscard]] std::optional<std::string> applyConnectionPolicy(CURL* handle, std::string_view caFile);

}  // namespace nolta::platform
