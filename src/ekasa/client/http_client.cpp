#include "ekasa/client/http_client.h"

#include <fmt/format.h>

#include "ekasa/model/timestamp.h"
#include "foundation/date_time.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "settings/configuration.h"

namespace nolta {
namespace {

using platform::HttpFailure;
using platform::HttpMethod;
using platform::HttpReply;

/// With this status comes an HTML page whose text is meant for the operator.
constexpr int kHttpOperatorNotice = 499;

}  // namespace

HttpClient::HttpClient(Content content) : content_(content) {}

HttpResult HttpClient::post(std::string_view url, std::string_view body)
{
    const HttpReply reply = exchange(HttpMethod::Post, url, body);
    if (reply.failure != HttpFailure::None)
        return {.statusCode = HttpResult::kOffline, .text = "EKasa je offline", .neverSent = !reply.requestSent};
    if (reply.isSuccess())
        return {.statusCode = HttpResult::kAnswered, .text = reply.body};
    return {.statusCode = reply.status,
            .text = reply.status == kHttpOperatorNotice ? stripTags(reply.body) : reply.body,
            .page = reply.body};
}

HttpResult HttpClient::get(std::string_view url)
{
    const HttpReply reply = exchange(HttpMethod::Get, url);
    if (reply.failure != HttpFailure::None)
        return {.statusCode = kHttpBadRequest, .text = "client error", .neverSent = !reply.requestSent};
    if (reply.isSuccess())
        return {.statusCode = kHttpOk, .text = ""};
    return {.statusCode = reply.status, .text = utf8ToCp1250(reply.body)};
}

HttpOptionsResult HttpClient::options(std::string_view url)
{
    const HttpReply reply = exchange(HttpMethod::Options, url);
    if (!reply.isSuccess() || !reply.date)
        return {};
    return {.date = localTime(*reply.date), .statusCode = reply.status};
}

std::string HttpClient::responseDate() const
{
    return lastDate_ ? EKasa::formatIsoDateTime(localTime(*lastDate_)) : "";
}

HttpReply HttpClient::exchange(HttpMethod method, std::string_view url, std::string_view body)
{
    const std::string caFile = caFile_ ? *caFile_ : configurationLocator().caFile;
    HttpReply reply =
        session_.perform({.method = method,
                          .url = std::string(url),
                          .contentType = content_ == Content::Soap ? "application/soap+xml" : "application/json",
                          .body = std::string(body),
                          .timeout = timeout_,
                          // An answer that keeps dripping in must not hold the sale at the counter for good.
                          .totalLimit = 2 * timeout_,
                          .caFile = caFile,
                          .onlyTls12 = true});
    lastDate_ = reply.date;
    // To the operator this looks like any outage, but unlike one it will not go away by itself. It is said once for
    // as long as it stays: the clock check before a sale and the sale itself would otherwise write it twice, and
    // each offline document sent again once more.
    const std::string tlsFailure =
        reply.failure == HttpFailure::Tls ? fmt::format("{}: {}", url, reply.failureReason) : std::string();
    if (!tlsFailure.empty() && tlsFailure + caFile != lastTlsFailure_)
        LogLocator::get()->log(HttpResult::kOffline, tlsFailure);
    if (reply.failure != HttpFailure::Network)
        lastTlsFailure_ = tlsFailure.empty() ? "" : tlsFailure + caFile;
    return reply;
}

std::string stripTags(std::string_view html)
{
    std::string text;
    bool inTag = false;
    for (const char character : html) {
        if (inTag)
            inTag = character != '>';
        else if (character == '<')
            inTag = true;
        else
            text += character;
    }
    return text;
}

}  // namespace nolta
