/*
 * Finds the address by walking the system's interface list and taking the first IPv4 entry that is
 * up and not loopback.
 */
#include "platform/local_address.h"

#include <memory>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

namespace nolta::platform {
namespace {

bool isInNetwork(const ifaddrs& entry)
{
    // An interface may have no address at all. Masking both flags and comparing with IFF_UP tests
    // two things at once: up must be set, loopback clear.
    return entry.ifa_addr && entry.ifa_addr->sa_family == AF_INET &&
           (entry.ifa_flags & (IFF_UP | IFF_LOOPBACK)) == IFF_UP;
}

std::string addressText(const sockaddr* address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    return text;
}

}  // namespace

std::string localAddress()
{
    ifaddrs* first = nullptr;
    if (::getifaddrs(&first) == 0) {
        const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(first, &::freeifaddrs);
        for (const ifaddrs* entry = first; entry; entry = entry->ifa_next) {
            if (isInNetwork(*entry))
                return addressText(entry->ifa_addr);
        }
    }
    return "127.0.0.1";
}

}  // namespace nolta::platform
