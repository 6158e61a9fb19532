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

/// A regular file, open for reading under an exclusive lock until the object is destroyed. The lock is advisory: it
/// keeps out whoever asks for it too, this process included, but a plain write, rename or deletion goes through.
class LockedFile {
public:
    /// Null when the file is missing, unreadable or locked by someone else. Never waits.
    static std::unique_ptr<LockedFile> open(const std::filesystem::path& path);

    explicit LockedFile(Descriptor descriptor) : descriptor_(std::move(descriptor)) {}
    ~LockedFile();

    std::optional<FileStamp> stamp() const;

    /// The file's first `size` bytes; none when it is shorter or cannot be read.
    std::optional<std::string> read(std::uint64_t size) const;

private:
    const Descriptor descriptor_;
};

}  // namespace nolta::platform
