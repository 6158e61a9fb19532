#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "platform/descriptor.h"

namespace nolta::platform {

/// The lock cannot be taken for a reason that the operator has to remove. `what()` says so in code page 1250: which
/// file, why, and what to do.
class FolderLockRefused : public std::system_error {
public:
    FolderLockRefused(std::error_code code, std::string text) : std::system_error(code), text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

/// Keeps a second program out of a program's folder, whichever session or account starts it: an exclusive lock on
/// the file "rk3100.lock" there. The kernel holds the lock for the process and drops it when the process ends, also
/// by a crash, so a file left behind claims nothing. A start that cannot take it must not serve, or two tills might
/// share the folder.
class FolderLock {
public:
    /// The folder is a text of the logic. Creates the file when it is missing, for its owner alone. Throws
    /// `std::system_error` with `std::errc::device_or_resource_busy` while another holder has the lock, one in this
    /// process included, and `FolderLockRefused` when the file cannot serve: a link, a folder, another account's file,
    /// or one that cannot be opened. Never waits.
    explicit FolderLock(std::string_view folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    const Descriptor descriptor_;
};

}  // namespace nolta::platform
