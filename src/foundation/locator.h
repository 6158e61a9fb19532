#pragma once

#include <atomic>

namespace nolta {

/// Hands out the process-wide `Service`, or a do-nothing `Null` while none is installed.
/// Fetch the service at each use: a later `provide` takes effect at once.
template <typename Service, typename Null>
class Locator {
public:
    /// Installs `service`, which the caller keeps alive; null uninstalls. Returns what is now handed out.
    static Service* provide(Service* service)
    {
        installed_ = service;
        return get();
    }

    /// Never null.
    static Service* get()
    {
        static Null null;
        Service* service = installed_;
        return service ? service : &null;
    }

private:
    static inline std::atomic<Service*> installed_ = nullptr;
};

}  // namespace nolta
