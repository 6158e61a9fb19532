#include "intake/listeners/bill_listener.h"

#include <utility>

#include "intake/listeners/tcp_bill_listener.h"
#include "intake/listeners/timer_bill_listener.h"
#include "settings/configuration.h"

namespace nolta::qm3100::dal {

std::unique_ptr<IBillListener> createBillListener(const ListenerConfig* config, BillCallbacks callbacks)
{
    const Configuration& settings = configurationLocator();
    if (const auto* folder = dynamic_cast<const TimerListenerConfig*>(config)) {
        return std::make_unique<TimerBillListener>(settings.paths.inputPath,
                                                   std::chrono::milliseconds(folder->interval), folder->prefix,
                                                   folder->deas, std::move(callbacks));
    }
    if (const auto* tcp = dynamic_cast<const TcpListenerConfig*>(config))
        return std::make_unique<TcpBillListener>(*tcp, settings.tcpWelcomeMsg, std::move(callbacks));
    return nullptr;
}

}  // namespace nolta::qm3100::dal
