/*
 * Sends signed reports to a web service from a background thread. `post` puts a report into a
 * bounded queue and hands back a future; `work` takes the reports out one by one, sends each and
 * fulfils its promise. The mutex guards the queue but is not held during an exchange, so a slow
 * service does not block `post`.
 */
#include "output/device_reporter.h"

#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "ekasa/client/http_client.h"
#include "foundation/base64.h"
#include "foundation/errors.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"

namespace nolta::qm3100::dal {
namespace {

constexpr std::chrono::milliseconds kTimeout(2000);

/// An error page can be long, and the log has one line for each entry.
constexpr std::size_t kLongestReason = 200;

void logFailure(ReportKind kind, std::string_view reason)
{
    // Cuts first, then flattens: "a\r\nb" becomes "a b".
    const std::string line = replaceAll(replaceAll(reason.substr(0, kLongestReason), "\r", ""), "\n", " ");
    LogLocator::get()->log(errc::kUnexpected, fmt::format("The {} report was not sent: {}", reportName(kind), line));
}

void exchange(const SignedReport& report, const std::string& apiUrl, const std::string& caFile)
{
    HttpClient http(HttpClient::Content::Json);
    http.setTimeout(kTimeout);
    http.setCaFile(caFile);

    const std::string service = withoutTrailingSeparator(apiUrl) + "/v1";
    // The service must answer this request before the report is sent at all.
    if (const HttpResult ping = http.get(service); ping.statusCode != kHttpOk)
        throw std::runtime_error(fmt::format("{} is not available ({} {})", service, ping.statusCode, ping.text));

    // The request goes in as it is, unescaped and not rebuilt, because the signature covers
    // exactly those bytes.
    const HttpResult result =
        http.post(fmt::format("{}/{}", service, reportName(report.kind)),
                  fmt::format(R"({{"request":{},"signature":"{}"}})", report.request, base64Encode(report.signature)));
    if (result.statusCode == HttpResult::kOffline)
        throw std::runtime_error(service + " did not answer");
    if (result.statusCode != HttpResult::kAnswered)
        throw std::runtime_error(fmt::format("{} {}", result.statusCode, utf8ToCp1250(result.text)));
}

bool deliver(const SignedReport& report, const std::string& apiUrl, const std::string& caFile)
{
    // An exception that left the worker thread would end the program, so each failure becomes a
    // log entry and false.
    try {
        exchange(report, apiUrl, caFile);
        return true;
    } catch (const std::exception& error) {
        logFailure(report.kind, error.what());
        return false;
    }
}

}  // namespace

std::string_view reportName(ReportKind kind)
{
    return kind == ReportKind::Status ? "status" : "customer";
}

bool reportsEnabled(const RdmSettings& settings)
{
    return settings.enabled && !settings.apiUrl.empty();
}

std::future<bool> DeviceReporter::post(SignedReport report, const Configuration& config)
{
    const std::lock_guard lock(mutex_);
    // The first report starts the thread. The mutex is held, so two callers cannot both start one.
    if (!thread_.joinable())
        thread_ = std::jthread([this](const std::stop_token& stop) { work(stop); });
    // With 16 waiting, the oldest is dropped and its future gets false, so nobody waits for it in
    // vain. A report already being sent no longer counts.
    if (waiting_.size() == kBacklog) {
        logFailure(waiting_.front().report.kind, "too many are waiting");
        waiting_.front().taken.set_value(false);
        waiting_.pop_front();
    }
    waiting_.push_back({std::move(report), config.rdm.apiUrl, config.caFile});
    wakeUp_.notify_one();
    // The lock is still held, so the worker cannot have taken the new entry yet and `back()` is
    // this report.
    return waiting_.back().taken.get_future();
}

void DeviceReporter::work(const std::stop_token& stop)
{
    while (auto delivery = awaitDelivery(stop))
        // NOLINTNEXTLINE(bugprone-unchecked-optional-access): the loop has just checked it.
        delivery->taken.set_value(deliver(delivery->report, delivery->apiUrl, delivery->caFile));
}

std::optional<DeviceReporter::Delivery> DeviceReporter::awaitDelivery(const std::stop_token& stop)
{
    std::unique_lock lock(mutex_);
    wakeUp_.wait(lock, stop, [this] { return !waiting_.empty(); });
    // A stop wins over waiting reports. Their promises go unfulfilled, so `get()` on such a future
    // throws `std::future_error`.
    if (stop.stop_requested())
        return std::nullopt;
    Delivery next = std::move(waiting_.front());
    waiting_.pop_front();
    return next;
}

}  // namespace nolta::qm3100::dal
