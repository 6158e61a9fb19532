#include "ui/single_instance.h"

#include <system_error>

#include "foundation/log.h"
#include "platform/main_thread.h"

namespace nolta::qm3100::ui {
namespace {

/// The channel of the POS may be named like the title itself.
std::string channelName(const std::string& title)
{
    return title + "-instance";
}

}  // namespace

bool SingleInstance::claim(const std::string& title)
{
    const auto restore = [this] {
        if (onRestore)
            onRestore();
    };
    try {
        channels_.try_emplace(title, channelName(title),
                              [restore](auto, auto) { platform::mainThread().post(restore); });
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::address_in_use)
            return false;
        logError(error);  // A shop is better off without the lock than without its cash register.
    }
    return true;
}

void SingleInstance::askToRestore(const std::string& title)
{
    platform::sendMessage(channelName(title), {});
}

}  // namespace nolta::qm3100::ui
