#include "platform/locked_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolta::platform {
namespace {

FileStamp entryStampOf(const struct stat& status)
{
    constexpr std::int64_t kNsPerSecond = 1'000'000'000;
    return FileStamp{status.st_dev, status.st_ino, static_cast<std::uint64_t>(status.st_size),
                     status.st_mtim.tv_sec * kNsPerSecond + status.st_mtim.tv_nsec};
}

std::optional<FileStamp> stampOf(const struct stat& status)
{
    return S_ISREG(status.st_mode) ? std::optional(entryStampOf(status)) : std::nullopt;
}

Refusal refusalOf(int error)
{
    switch (error) {
    case ELOOP:   // The path names a symbolic link.
    case ENXIO:   // A socket.
    case ENODEV:  // A device without a driver.
        return Refusal::NotRegular;
    case EACCES:
    case EPERM:
        return Refusal::Denied;
    default:
        return Refusal::None;
    }
}

}  // namespace

std::optional<FileStamp> fileStamp(const std::filesystem::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? stampOf(status) : std::nullopt;
}

std::optional<FileStamp> entryStamp(const std::filesystem::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? std::optional(entryStampOf(status)) : std::nullopt;
}

std::unique_ptr<LockedFile> LockedFile::open(const std::filesystem::path& path, Refusal& refusal)
{
    // A link would hand over whatever file it names to whoever may write in its folder. Without O_NONBLOCK a named
    // pipe at the path would hold the caller up.
    Descriptor descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
    refusal = descriptor ? Refusal::None : refusalOf(errno);
    if (!descriptor)
        return nullptr;
    auto file = std::make_unique<LockedFile>(std::move(descriptor));
    if (!file->stamp()) {
        refusal = Refusal::NotRegular;
        return nullptr;
    }
    // Some network file systems refuse locks altogether; their files must still be readable.
    if (::flock(file->descriptor_.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return nullptr;
    return file;
}

std::unique_ptr<LockedFile> LockedFile::open(const std::filesystem::path& path)
{
    Refusal ignored{};
    return open(path, ignored);
}

LockedFile::~LockedFile()
{
    // A child process that is just being started shares the descriptor, and would keep the lock alive.
    ::flock(descriptor_.get(), LOCK_UN);
}

std::optional<FileStamp> LockedFile::stamp() const
{
    struct stat status {};
    return ::fstat(descriptor_.get(), &status) == 0 ? stampOf(status) : std::nullopt;
}

std::uint64_t LockedFile::nameCount() const
{
    struct stat status {};
    return ::fstat(descriptor_.get(), &status) == 0 ? status.st_nlink : 0;
}

std::optional<std::string> LockedFile::read(std::uint64_t size) const
{
    std::string bytes(size, '\0');
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t count =
            ::pread(descriptor_.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (count > 0)
            done += static_cast<std::size_t>(count);
        else if (count == 0 || errno != EINTR)
            return std::nullopt;
    }
    return bytes;
}

}  // namespace nolta::platform
