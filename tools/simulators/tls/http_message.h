#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace sim {

struct HttpRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  ///< By their names in lower case.
    std::string body;
    std::string tlsVersion;  ///< As OpenSSL names it: "TLSv1.2".
};

struct HttpReply {
    enum class Delivery {
        Send,
        Trickle,  ///< The body comes byte by byte, five to the second.
        HangUp,   ///< The connection is closed without a byte of the reply.
        Stall,    ///< Nothing is sent until the client gives up.
    };

    int status = 200;
    std::map<std::string, std::string> headers{};
    std::string body{};
    Delivery delivery = Delivery::Send;
};

/// Reads one HTTP/1.1 request from a source that gives the empty text once it has ended.
std::optional<HttpRequest> readHttpRequest(const std::function<std::string()>& receive);

std::string formatHttpReply(const HttpReply& reply, const HttpRequest& request);

}  // namespace sim
