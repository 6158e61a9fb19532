#include "platform/folder_lock.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>

#include "platform/files.h"

namespace nolta::platform {
namespace {

Descriptor lockedFile(const std::filesystem::path& path)
{
    // Whoever may write in the folder could put a link there, and have the lock taken on a file of their choice. The
    // file is readable by all, so that a program of another account can take the lock too; it holds nothing.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644));
    if (!file)
        throw std::system_error(errno, std::generic_category(), path);
    // A lock of the open file, not of the process, so that a second one in this process is refused as well.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        throw std::system_error(errno == EWOULDBLOCK ? EBUSY : errno, std::generic_category(), path);
    return file;
}

}  // namespace

FolderLock::FolderLock(std::string_view folder) : descriptor_(lockedFile(nativePath(folder) / "rk3100.lock")) {}

FolderLock::~FolderLock()
{
    // A child process that is just being started shares the descriptor, and would keep the lock alive.
    ::flock(descriptor_.get(), LOCK_UN);
}

}  // namespace nolta::platform
