#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/folder_lock.h"
#include "platform/message_channel.h"

namespace nolta::qm3100::ui {

/// Keeps a second program out of the program's folder, whichever session starts it, and a user from running two
/// programs of one title. The kernel releases both claims, also after a crash.
class SingleInstance {
public:
    /// False when another running program works in this folder, or has the title. Earlier claims stay. Throws
    /// `platform::FolderLockRefused` when the folder's lock cannot be taken at all: the program must not serve then.
    bool claim(const std::string& title);

    /// Asks the program that has the title to show its window. False when no program of this session has it: one
    /// that runs in another session, or without windows, cannot be asked.
    static bool askToRestore(const std::string& title);

    /// Called on the main thread when another program has asked for that.
    std::function<void()> onRestore;

private:
    bool claimFolder();
    bool claimTitle(const std::string& title);

    std::optional<platform::FolderLock> folder_;
    std::map<std::string, platform::MessageChannel> channels_;
};

}  // namespace nolta::qm3100::ui
