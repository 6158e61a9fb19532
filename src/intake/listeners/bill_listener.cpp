/*
 * Builds the listener that matches the dynamic type of the given settings, and clears a leftover
 * job file from the folder listener's input path. The callbacks move into the listener that is
 * built.
 */
#include "intake/listeners/bill_listener.h"

#include <utility>

#include "foundation/errors.h"
#include "foundation/log.h"
#include "intake/listeners/tcp_bill_listener.h"
#include "intake/listeners/timer_bill_listener.h"
#include "platform/files.h"
#include "settings/configuration.h"

namespace nolta::qm3100::dal {

std::unique_ptr<IBillListener> createBillListener(const ListenerConfig* config, BillCallbacks callbacks)
{
    const Configuration& settings = configurationLocator();
    // The cast of a null pointer gives null, so missing settings pass both tests and end in the
    // null result, as an unknown type does. The input path and welcome text come from the global
    // configuration, not from `config`.
    if (const auto* folder = dynamic_cast<const TimerListenerConfig*>(config)) {
        return std::make_unique<TimerBillListener>(settings.paths.inputPath,
                                                   std::chrono::milliseconds(folder->interval), folder->prefix,
                                                   folder->deas, std::move(callbacks));
    }
    if (const auto* tcp = dynamic_cast<const TcpListenerConfig*>(config))
        return std::make_unique<TcpBillListener>(*tcp, settings.tcpWelcomeMsg, std::move(callbacks));
    return nullptr;
}

void removeStaleJob(const Configuration& config)
{
    if (!config.billDelete)
        return;
    if (const std::error_code failure = platform::removeFile(config.paths.inputPath))
        LogLocator::get()->log(errc::kFileAccess, config.paths.inputPath + ": " + failure.message());
}

}  // namespace nolta::qm3100::dal
