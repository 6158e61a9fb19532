#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/message_channel.h"

namespace nolta::qm3100::ui {

/// Keeps a user from running two programs of one title. The kernel releases the claim, also after a crash.
class SingleInstance {
public:
    /// False when another running program has the title. Earlier claims stay.
    bool claim(const std::string& title);

    /// Asks the program that has the title to show its window.
    static void askToRestore(const std::string& title);

    /// Called on the main thread when another program has asked for that.
    std::function<void()> onRestore;

private:
    std::map<std::string, platform::MessageChannel> channels_;
};

}  // namespace nolta::qm3100::ui
