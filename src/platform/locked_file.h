#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/descriptor.h"

namespace nolta::platform {

/// Tells one state of one file from every other file, and from the same file after a write.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  ///< Since 1970.

    bool isSameFile(const FileStamp& other) const { return device == other.device && inode == other.inode; }
    auto operator<=>(const FileStamp&) const = default;
};

/// The stamp of the regular file at the path; none when there is no such file.
std::optional<FileStamp> fileStamp(const std::filesystem::path& path);

/// The stamp of what the path itself names, a symbolic link or a folder as well as a file; none when there is nothing.
std::optional<FileStamp> entryStamp(const std::filesystem::path& path);

/// Why `LockedFile::open` gave no file.
enum class Refusal {
    None,        ///< Nothing is there, someone else holds the lock, or the system is short of something: try again.
    NotRegular,  ///< A symbolic link, folder, pipe, socket or device, which is never read through.
    Denied,      ///< The file's permissions keep this user out.
};

/// A regular file, open for reading under an exclusive lock until the object is destroyed. The lock is advisory: it
/// keeps out whoever asks for it too, this process included, but a plain write, rename or deletion goes through.
class LockedFile {
public:
    /// Null when the file is missing, unreadable, not a regular file or locked by someone else. A symbolic link is
    /// never followed, so the file is the one in the folder that names it. Never waits.
    static std::unique_ptr<LockedFile> open(const std::filesystem::path& path, Refusal& refusal);
    static std::unique_ptr<LockedFile> open(const std::filesystem::path& path);

    explicit LockedFile(Descriptor descriptor) : descriptor_(std::move(descriptor)) {}
    ~LockedFile();

    std::optional<FileStamp> stamp() const;

    /// How many names the file has in the file system; 0 when that cannot be told.
    std::uint64_t nameCount() const;

    /// The file's first `size` bytes; none when it is shorter or cannot be read.
    std::optional<std::string> read(std::uint64_t size) const;

private:
    const Descriptor descriptor_;
};

}  // namespace nolta::platform
