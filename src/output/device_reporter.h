#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "settings/configuration.h"

namespace nolta::qm3100::dal {

enum class ReportKind { Status, Customer };

/// What the service calls that kind: "status" or "customer".
std::string_view reportName(ReportKind kind);

struct SignedReport {
    ReportKind kind;
    std::string request;    ///< A JSON object in UTF-8.
    std::string signature;  ///< The CHDU's, over exactly those bytes.
};

/// Whether the shop reports to a device-management service at all.
bool reportsEnabled(const RdmSettings& settings);

/// Posts reports to the device-management service, in order, on a thread of its own. A report that fails is logged
/// and forgotten. Destruction waits for the exchange under way, and drops the reports that are still waiting.
class DeviceReporter {
public:
    /// So many reports may wait for a slow service; the oldest then gives way.
    static constexpr std::size_t kBacklog = 16;

    /// Returns at once; the future tells whether the service took the report. The configuration is read only here.
    std::future<bool> post(SignedReport report, const Configuration& config);

private:
    struct Delivery {
        SignedReport report;
        std::string apiUrl;
        std::string caFile;
        std::promise<bool> taken{};
    };

    void work(const std::stop_token& stop);
    std::optional<Delivery> awaitDelivery(const std::stop_token& stop);

    std::mutex mutex_;
    std::condition_variable_any wakeUp_;
    std::deque<Delivery> waiting_;
    std::jthread thread_;  // Last, so that it is joined first.
};

}  // namespace nolta::qm3100::dal
