/*
 * Performs HTTP requests through libcurl's easy interface, one hop at a time, and follows
 * redirects itself. The session keeps one curl handle between requests; each hop lends it to a
 * short-lived object that sets the options, runs the exchange and resets the handle on leaving
 * scope. curl calls back into that object before sending, for body bytes and on progress, and the
 * state gathered there decides whether a POST may go out again, when a silence has lasted too long
 * and which reason a failed reply carries. The loop then returns the reply or rewrites the request
 * for the redirect's target.
 */
#include "platform/http.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <poll.h>

#include "platform/curl_handle.h"

namespace nolta::platform {
namespace {

constexpr int kMaxRedirects = 15;
constexpr int kHttpSeeOther = 303;

// T must be exactly the type that curl writes for `what`, such as long, char* or curl_off_t: the
// pointer passes through variadic arguments, so a wrong size would not be converted.
template <typename T>
T infoOf(CURL* handle, CURLINFO what, T fallback = {})
{
    T value{};
    return curl_easy_getinfo(handle, what, &value) == CURLE_OK ? value : fallback;
}

std::string textInfoOf(CURL* handle, CURLINFO what)
{
    const char* text = infoOf<char*>(handle, what);
    return text ? text : "";
}

std::optional<std::time_t> dateOf(CURL* handle)
{
    curl_header* header = nullptr;
    if (curl_easy_header(handle, "Date", 0, CURLH_HEADER, -1, &header) != CURLHE_OK)
        return std::nullopt;
    // A date that cannot be parsed comes back as -1 and is treated like a missing header.
    const std::time_t date = curl_getdate(header->value, nullptr);
    return date == -1 ? std::nullopt : std::optional(date);
}

bool isHttps(const std::string& url)
{
    constexpr std::string_view kScheme = "https:";
    return curl_strnequal(url.c_str(), kScheme.data(), kScheme.size()) != 0;
}

HttpFailure failureOf(CURLcode code)
{
    const bool isTls =
        code == CURLE_SSL_CONNECT_ERROR || code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE;
    return isTls ? HttpFailure::Tls : HttpFailure::Network;
}

HttpReply abandoned(HttpFailure failure, std::string reason)
{
    // Both uses come after a server has answered with a redirect, so a request has certainly gone
    // out.
    return {.failure = failure, .failureReason = std::move(reason), .requestSent = true};
}

/// One request and its reply, without redirects.
class Transfer {
public:
    Transfer(CURL* handle, const HttpRequest& request) : handle_(handle), request_(request)
    {
        setUpConnection();
        setUpMessage();
        setUpCallbacks();
    }
    // curl holds `this` and pointers to members while the transfer lives, so the object must stay
    // where it was built.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    /// The handle forgets every pointer into this object, and keeps its connection.
    ~Transfer() { curl_easy_reset(handle_); }

    HttpReply run()
    {
        // Checked before curl is started, so `requestSent` stays false and nothing reaches the
        // server.
        if (authoritiesFailure_)
            return {.failure = HttpFailure::Tls, .failureReason = *authoritiesFailure_};
        if (const CURLcode code = curl_easy_perform(handle_); code != CURLE_OK)
            return {.failure = failureOf(code), .failureReason = reasonFor(code), .requestSent = sent_};

        const auto length = infoOf<curl_off_t>(handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, -1);
        return {.requestSent = true,
                .status = static_cast<int>(infoOf<long>(handle_, CURLINFO_RESPONSE_CODE)),
                .body = std::move(received_),
                .contentType = textInfoOf(handle_, CURLINFO_CONTENT_TYPE),
                .contentLength = length < 0 ? std::nullopt : std::optional<std::int64_t>(length),
                .date = dateOf(handle_)};
    }

    /// Where the reply redirects to, if anywhere.
    std::string redirection() const { return textInfoOf(handle_, CURLINFO_REDIRECT_URL); }

private:
    using Clock = std::chrono::steady_clock;

    void setUpConnection()
    {
        authoritiesFailure_ = applyConnectionPolicy(handle_, request_.caFile);
        const long newestTls = request_.onlyTls12 ? CURL_SSLVERSION_MAX_TLSv1_2 : CURL_SSLVERSION_MAX_DEFAULT;
        // The lowest version sits in the low bits and the highest in the upper ones, so one value
        // carries both bounds.
        curl_easy_setopt(handle_, CURLOPT_SSLVERSION, long{CURL_SSLVERSION_TLSv1_2} | newestTls);
        curl_easy_setopt(handle_, CURLOPT_URL, request_.url.c_str());
        curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle_, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
        curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request_.timeout.count()));
        curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, static_cast<long>(request_.totalLimit.count()));
        curl_easy_setopt(handle_, CURLOPT_MAXCONNECTS, 1L);  // Only the latest can be checked before it is reused.
    }

    void setUpMessage()
    {
        append(headers_, "Expect:");  // Waiting for "100 Continue" would cost every receipt a round trip.
        append(headers_, "Content-Type: " + request_.contentType);
        curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_.get());
        curl_easy_setopt(handle_, CURLOPT_USERAGENT, "RK3100");

        if (request_.method == HttpMethod::Post) {
            // The explicit size lets a body with zero bytes in it go out whole, and an empty one
            // as an empty POST.
            curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
            // curl keeps this pointer without copying the body, so the request must outlive the
            // transfer and its body must not change during it.
            curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, request_.body.data());
        } else if (request_.method == HttpMethod::Head) {
            curl_easy_setopt(handle_, CURLOPT_NOBODY, 1L);
        } else if (request_.method == HttpMethod::Options) {
            curl_easy_setopt(handle_, CURLOPT_CUSTOMREQUEST, "OPTIONS");
        }
    }

    void setUpCallbacks()
    {
        curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, error_.data());
        curl_easy_setopt(handle_, CURLOPT_PREREQFUNCTION, &beforeSending);
        curl_easy_setopt(handle_, CURLOPT_PREREQDATA, this);
        curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &onBody);
        curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
        // curl calls the progress function only when this is off; without it no silence would ever
        // be noticed.
        curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    }

    /// When a kept connection dies without an answer, curl quietly starts over on a new one. The server may well
    /// have acted on the first POST, so whether to send another is the caller's decision.
    static int beforeSending(void* self, char* /*peer*/, char* /*local*/, int /*peerPort*/, int /*localPort*/)
    {
        auto& transfer = *static_cast<Transfer*>(self);
        if (transfer.sent_ && transfer.request_.method == HttpMethod::Post) {
            transfer.abortReason_ = "The connection was closed before the answer came";
            return CURL_PREREQFUNC_ABORT;
        }
        // Set before the first byte leaves, so a false value proves that nothing was sent. The
        // silence is timed from here; until then the connection time-out applies.
        transfer.sent_ = true;
        transfer.lastActivity_ = Clock::now();
        return CURL_PREREQFUNC_OK;
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self)
    {
        static_cast<Transfer*>(self)->received_.append(data, size * count);
        return size * count;
    }

    /// Called after every event, and once a second while nothing happens. Anything but 0 ends the transfer.
    static int onProgress(void* self, curl_off_t /*toReceive*/, curl_off_t received, curl_off_t /*toSend*/,
                          curl_off_t sent)
    {
        auto& transfer = *static_cast<Transfer*>(self);
        // `received` counts the body alone, so the header size is added to let arriving headers
        // count as activity too.
        const curl_off_t moved = received + sent + infoOf<long>(transfer.handle_, CURLINFO_HEADER_SIZE);
        if (std::exchange(transfer.bytesMoved_, moved) != moved)
            transfer.lastActivity_ = Clock::now();
        // With a timeout of 2 s and the last byte at 0.0 s, a call at 1.5 s lets the transfer go
        // on and one at 2.5 s ends it.
        if (!transfer.sent_ || Clock::now() - transfer.lastActivity_ < transfer.request_.timeout)
            return 0;
        transfer.abortReason_ = "The server did not answer in time";
        return 1;
    }

    std::string reasonFor(CURLcode code) const
    {
        // After a callback has ended the transfer, curl knows only that it was aborted, so the
        // reason noted there comes first.
        if (!abortReason_.empty())
            return abortReason_;
        return error_.front() != '\0' ? error_.data() : curl_easy_strerror(code);
    }

    CURL* handle_;
    const HttpRequest& request_;
    CurlList headers_;
    std::array<char, CURL_ERROR_SIZE> error_{};
    std::string abortReason_;
    std::string received_;
    std::optional<std::string> authoritiesFailure_;  ///< Why nothing is to be sent.
    bool sent_ = false;
    curl_off_t bytesMoved_ = 0;
    Clock::time_point lastActivity_;
};

}  // namespace

struct HttpSession::Connection {
    /// A handle whose kept connection, if it has one, is fit for another request.
    CURL* usableHandle()
    {
        if (!handle || wasClosedByServer())
            handle = makeCurlHandle();
        return handle.get();
    }

    /// An idle connection has nothing to say but goodbye. curl takes TLS's goodbye for a sign of life, and would
    /// send a POST into the closed connection.
    bool wasClosedByServer() const
    {
        // With no kept connection the descriptor is -1, which poll skips, so the result is 0 and
        // the handle stays in use.
        pollfd idle{infoOf<curl_socket_t>(handle.get(), CURLINFO_ACTIVESOCKET, CURL_SOCKET_BAD), POLLIN, 0};
        return ::poll(&idle, 1, 0) > 0;
    }

    CurlHandle handle;
};

HttpSession::HttpSession() : connection_(std::make_unique<Connection>()) {}

HttpSession::~HttpSession() = default;

HttpReply HttpSession::perform(HttpRequest request)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + request.totalLimit;
    // The first request and up to 15 redirects make 16 rounds; a redirect in the sixteenth reply
    // ends in the failure below.
    for (int redirects = 0; redirects <= kMaxRedirects; ++redirects) {
        Transfer transfer(connection_->usableHandle(), request);
        HttpReply reply = transfer.run();
        // If the first hop answered with a redirect and the second cannot connect, the second
        // alone would claim that nothing was sent.
        reply.requestSent |= redirects > 0;

        const std::string target = transfer.redirection();
        if (reply.failure != HttpFailure::None || target.empty())
            return reply;
        if (isHttps(request.url) && !isHttps(target))
            return abandoned(HttpFailure::Tls, "Refused a redirect to the unencrypted address " + target);

        request.url = target;
        // Of 5000 ms, a first hop of 1200 ms leaves 3800. Once the time is used up, 1 ms remains,
        // because zero would mean no bound.
        if (request.totalLimit != 0ms)
            request.totalLimit = std::max(1ms, duration_cast<milliseconds>(deadline - steady_clock::now()));
        // Only a 303 turns a POST into a GET; after other redirects the POST goes to the new
        // target with its body.
        if (reply.status == kHttpSeeOther && request.method == HttpMethod::Post)
            request.method = HttpMethod::Get;
    }
    return abandoned(HttpFailure::Network, "Too many redirects");
}

}  // namespace nolta::platform
