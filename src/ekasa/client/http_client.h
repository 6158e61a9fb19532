#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/http.h"

namespace nolta {

inline constexpr int kHttpOk = 200;
inline constexpr int kHttpBadRequest = 400;

struct HttpResult {
    /// What post() gives in place of an HTTP status. These numbers end up in stored answers, so they cannot change.
    static constexpr int kAnswered = 0;
    static constexpr int kOffline = 200;

    int statusCode = 0;
    std::string text;
    std::string page;        ///< What came with an HTTP error status, as it came.
    bool neverSent = false;  ///< No byte of the request left this computer.
};

struct HttpOptionsResult {
    std::tm date{};  ///< The reply's Date in local time.
    int statusCode = 0;
};

/// HTTP over TLS 1.2 to a server whose certificate the system store, or the configured `caFile`, vouches for.
/// No network failure leaves it as an exception. One thread at a time.
class HttpClient {
public:
    enum class Content { Soap, Json };

    explicit HttpClient(Content content);

    /// Bounds the connection set-up and each wait for data, 2 s until it is set; the whole exchange, redirects
    /// included, twice that. What has not come whole by then counts as no answer.
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    std::chrono::milliseconds timeout() const { return timeout_; }

    /// Stands for the configured `caFile`, on a thread that may not read the configuration.
    void setCaFile(std::string caFile) { caFile_ = std::move(caFile); }

    /// kAnswered with the reply, kOffline with "EKasa je offline", or an HTTP error status with the server's page.
    HttpResult post(std::string_view url, std::string_view body);
    /// 200, an HTTP error status with the server's page in code page 1250, or 400 with "client error".
    HttpResult get(std::string_view url);
    /// The status and Date of a successful reply; all zero after any failure and for a reply without a Date.
    HttpOptionsResult options(std::string_view url);

    /// The Date of the last exchange's reply as an eKasa time stamp; empty when no reply or no Date came.
    std::string responseDate() const;

private:
    platform::HttpReply exchange(platform::HttpMethod method, std::string_view url, std::string_view body = {});

    platform::HttpSession session_;
    Content content_;
    std::chrono::milliseconds timeout_ = std::chrono::seconds(2);
    std::optional<std::string> caFile_;
    std::optional<std::time_t> lastDate_;
    std::string lastTlsFailure_;  ///< What was last logged of a failure that lasts; empty once an exchange got through.
};

/// The text outside "<...>". An unclosed tag takes the rest with it.
std::string stripTags(std::string_view html);

}  // namespace nolta
