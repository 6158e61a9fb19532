#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "platform/descriptor.h"

namespace nolta::platform {

/// The lock cannot be taken for a reason that the operator has to remove. `what()` says so in code page 1250: which
/// file or folder, why, and what to do.
class FolderLockRefused : public std::system_error {
public:
    /// `folderRefused` tells that the folder itself is not the program's own.
    FolderLockRefused(std::error_code code, std::string text, bool folderRefused = false)
        : std::system_error(code), text_(std::move(text)), folderRefused_(folderRefused)
    {}
    const char* what() const noexcept override { return text_.c_str(); }

    /// True when another account could change what is in the folder. Nothing may then be written there, not even the
    /// log of this refusal, since that account could have put a file of its own in place of any.
    bool refusesFolder() const { return folderRefused_; }

private:
    std::string text_;
    bool folderRefused_;
};

/// Throws `FolderLockRefused` when the folder is not the program's own, as `FolderLock` does, without taking the lock.
/// For a start that reads its settings before it takes the lock: it must write nothing in such a folder, not even a
/// line of its log about them.
void requireOwnFolder(std::string_view folder);

/// Keeps a second program out of a program's folder, whichever session or account starts it: an exclusive lock on
/// the file "rk3100.lock" there. The kernel holds the lock for the process and drops it when the process ends, also
/// by a crash, so a file left behind claims nothing. A start that cannot take it must not serve, or two tills might
/// share the folder.
///
/// The program keeps everything it trusts in that folder: its sales, the documents under way and this lock. Whoever
/// else may change the folder could remove the lock under a running program, or put a file or a link of their own in
/// place of any of the others, so the lock is taken only in a folder that is the program's own: its account's, written
/// by no other account, and lying where no other account could put another folder in its place.
class FolderLock {
public:
    /// The folder is a text of the logic. Creates the file when it is missing, for its owner alone. Throws
    /// `std::system_error` with `std::errc::device_or_resource_busy` while another holder has the lock, one in this
    /// process included, and `FolderLockRefused` when the folder is not the program's own, or the file cannot serve:
    /// a link, a folder, another account's file, or one that cannot be opened. Never waits.
    explicit FolderLock(std::string_view folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    const Descriptor descriptor_;
};

}  // namespace nolta::platform
