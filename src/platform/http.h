#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace nolta::platform {

enum class HttpMethod { Get, Head, Options, Post };

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url{};
    std::string contentType{};
    std::string body{};
    /// Bounds the connection set-up and, rounded up to whole seconds, each silence after it; not the whole exchange.
    std::chrono::milliseconds timeout = std::chrono::seconds(2);
    /// Bounds the whole exchange, redirects included; zero for no bound.
    std::chrono::milliseconds totalLimit{};
    /// The authorities that may vouch for the server; empty for the system's. May be relative to the program's folder.
    std::string caFile{};
    /// Nothing older than TLS 1.2 is ever spoken; this rules out the newer versions too.
    bool onlyTls12 = false;
};

enum class HttpFailure {
    None,     ///< A whole reply came, whatever its status.
    Network,  ///< No connection, a time-out, or a reply that broke off.
    Tls,      ///< No trustworthy channel: the handshake, the certificate, or a redirect from https to http.
};

struct HttpReply {
    HttpFailure failure = HttpFailure::None;
    std::string failureReason{};
    /// False only when it is certain that no byte of the request went out.
    bool requestSent = false;

    int status = 0;
    std::string body{};
    std::string contentType{};
    std::optional<std::int64_t> contentLength{};
    std::optional<std::time_t> date{};

    bool isSuccess() const { return failure == HttpFailure::None && status / 100 == 2; }
};

/// Makes HTTP and HTTPS requests, keeping the connection between them. It checks the server's certificate, follows
/// redirects, uses no proxy, and never sends a POST again because its answer failed to come. One thread at a time.
class HttpSession {
public:
    HttpSession();
    ~HttpSession();

    /// Failures are reported in the reply, never thrown.
    HttpReply perform(HttpRequest request);

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

}  // namespace nolta::platform
