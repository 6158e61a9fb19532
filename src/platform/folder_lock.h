#pragma once

#include <string_view>

#include "platform/descriptor.h"

namespace nolta::platform {

/// Keeps a second program out of a program's folder, whichever session or account starts it: an exclusive lock on
/// the file "rk3100.lock" there. The kernel holds the lock for the process and drops it when the process ends, also
/// by a crash, so a file left behind claims nothing.
class FolderLock {
public:
    /// The folder is a text of the logic. Creates the file when it is missing, never through a symbolic link. Throws
    /// `std::system_error`, with `std::errc::device_or_resource_busy` while another holder has the lock, one in this
    /// process included. Never waits.
    explicit FolderLock(std::string_view folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    const Descriptor descriptor_;
};

}  // namespace nolta::platform
