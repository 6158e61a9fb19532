#include "ui/single_instance.h"

#include <system_error>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "platform/main_thread.h"

namespace nolta::qm3100::ui {
namespace {

/// The channel of the POS may be named like the title itself.
std::string channelName(const std::string& title)
{
    return title + "-instance";
}

/// False when another program holds what `claim` asks for, which it says by throwing `heldElsewhere`.
bool granted(const std::function<void()>& claim, std::errc heldElsewhere)
{
    try {
        claim();
    } catch (const std::system_error& error) {
        if (error.code() == heldElsewhere)
            return false;
        logError(error);  // The title only brings a window back, and the shop is better off with its till.
    }
    return true;
}

}  // namespace

bool SingleInstance::claim(const std::string& title)
{
    return claimFolder() && claimTitle(title);
}

bool SingleInstance::askToRestore(const std::string& title)
{
    return platform::sendMessage(channelName(title), {});
}

/// The channels are the session's, so a program started from another session, or from none, would not see them.
bool SingleInstance::claimFolder()
{
    try {
        if (!folder_)
            folder_.emplace(getExeDirectory());
    } catch (const std::system_error& error) {
        if (error.code() != std::errc::device_or_resource_busy)
            throw;  // Without the lock a second till could serve the folder too.
        return false;
    }
    return true;
}

bool SingleInstance::claimTitle(const std::string& title)
{
    const auto restore = [this] {
        if (onRestore)
            onRestore();
    };
    return granted(
        [&] {
            channels_.try_emplace(title, channelName(title),
                                  [restore](auto, auto) { platform::mainThread().post(restore); });
        },
        std::errc::address_in_use);
}

}  // namespace nolta::qm3100::ui
