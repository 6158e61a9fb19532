/*
 * Turns a stream of received text into one request, and a reply into the text to send.
 * readHttpRequest gathers blocks until the blank line that ends the head, parses the head, then
 * reads on until the body has its announced length.
 */
#include "simulators/tls/http_message.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include <fmt/format.h>

namespace sim {
namespace {

constexpr std::string_view kEndOfHead = "\r\n\r\n";

HttpRequest parseHead(const std::string& head)
{
    HttpRequest request;
    std::istringstream lines(head);
    std::string protocol;
    lines >> request.method >> request.path >> protocol;

    std::string name;
    std::string value;
    // "Content-Length: 12" is stored as "content-length" with the value "12". Skipping white space
    // also consumes the line ends, so after the last header nothing is left and the loop stops.
    while (std::getline(lines >> std::ws, name, ':') && std::getline(lines >> std::ws, value, '\r')) {
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        request.headers[name] = value;
    }
    return request;
}

std::size_t announcedLength(const HttpRequest& request)
{
    const auto header = request.headers.find("content-length");
    // Without the header the length is 0, so no body is awaited.
    return header == request.headers.end() ? 0 : std::strtoul(header->second.c_str(), nullptr, 10);
}

}  // namespace

std::optional<HttpRequest> readHttpRequest(const std::function<std::string()>& receive)
{
    const auto extend = [&](std::string& text) {
        const std::string more = receive();
        text += more;
        return !more.empty();
    };

    std::string received;
    while (received.find(kEndOfHead) == std::string::npos) {
        if (!extend(received))
            return std::nullopt;
    }
    const std::size_t headSize = received.find(kEndOfHead) + kEndOfHead.size();
    HttpRequest request = parseHead(received.substr(0, headSize));
    // The block that completed the head may already hold the start of the body.
    request.body = received.substr(headSize);
    while (request.body.size() < announcedLength(request)) {
        if (!extend(request.body))
            return std::nullopt;
    }
    return request;
}

std::string formatHttpReply(const HttpReply& reply, const HttpRequest& request)
{
    // The reason phrase is left empty, but HTTP/1.1 still wants the space before it.
    std::string text = fmt::format("HTTP/1.1 {} \r\nContent-Length: {}\r\n", reply.status, reply.body.size());
    for (const auto& [name, value] : reply.headers)
        text += fmt::format("{}: {}\r\n", name, value);
    text += "\r\n";
    // A HEAD reply announces the length of the body without carrying it.
    return request.method == "HEAD" ? text : text + reply.body;
}

}  // namespace sim
