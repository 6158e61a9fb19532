#include "platform/files.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/code_page.h"
#include "platform/descriptor.h"

namespace nolta::platform {
namespace {

namespace fs = std::filesystem;

/// Code page 1250 leaves this byte unassigned. In a path text it and two hexadecimal digits stand for one native byte.
constexpr char kByteEscape = '\x81';

std::string programFolderOverride;

class NotRegularCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "file type"; }
    std::string message(int) const override { return "not a regular file, so nothing is written through it"; }
};

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

std::string escaped(std::string_view native)
{
    std::string text;
    for (const unsigned char byte : native) {
        if (byte < 0x80 && byte != '\\')
            text += static_cast<char>(byte);
        else
            text += fmt::format("{}{:02X}", kByteEscape, byte);
    }
    return text;
}

/// Beside the target, because a rename cannot cross file systems.
fs::path temporaryFor(const fs::path& target)
{
    static std::atomic<unsigned> counter = 0;
    return target.parent_path() / fmt::format(".{}.{}-{}.tmp", target.filename().native(), ::getpid(), ++counter);
}

mode_t fileMode(Access access)
{
    return access == Access::OwnerOnly ? 0600 : 0666;
}

std::error_code writeNewFile(const fs::path& path, const fs::path& model, std::string_view content, Access access,
                             Durability durability)
{
    const mode_t mode = fileMode(access);
    const Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!file)
        return lastError();
    // Some shared folders have no permissions to set. No one else may write a file for its owner, whoever let them.
    if (struct stat old{}; ::stat(model.c_str(), &old) == 0)
        ::fchmod(file.get(), old.st_mode & (access == Access::OwnerOnly ? 0755 : 0777));
    if (!file.writeAll(content) || (durability == Durability::Synced && ::fsync(file.get()) != 0))
        return lastError();
    return {};
}

/// Makes a rename durable. Not every file system can, and the file itself is whole either way.
void syncFolderOf(const fs::path& file)
{
    const Descriptor folder(::open((file.parent_path() / ".").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder)
        ::fsync(folder.get());
}

}  // namespace

fs::path nativePath(std::string_view path)
{
    std::string native;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == kByteEscape && i + 2 < path.size()) {
            unsigned char byte = '?';
            std::from_chars(path.data() + i + 1, path.data() + i + 3, byte, 16);
            native += static_cast<char>(byte);
            i += 2;
        } else {
            native += path[i] == '\\' ? "/" : convertText(path.substr(i, 1), CodePage::Cp1250, CodePage::Utf8);
        }
    }
    return native;
}

std::string pathText(const fs::path& path)
{
    std::string text = convertText(path.native(), CodePage::Utf8, CodePage::Cp1250);
    return nativePath(text).native() == path.native() ? text : escaped(path.native());
}

std::string programFolder()
{
    if (!programFolderOverride.empty())
        return programFolderOverride;
    static const std::string folder = pathText(fs::read_symlink("/proc/self/exe").parent_path());
    return folder;
}

void setProgramFolder(std::string folder)
{
    programFolderOverride = std::move(folder);
}

std::vector<std::string> folderEntries(std::string_view folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(nativePath(folder), error), end; !error && entry != end; entry.increment(error))
        names.push_back(pathText(entry->path().filename()));
    return names;
}

std::optional<std::string> readFile(std::string_view path)
{
    const Descriptor file(::open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (!file)
        return std::nullopt;
    std::string content;
    std::array<char, 16384> buffer;
    while (const ssize_t count = ::read(file.get(), buffer.data(), buffer.size())) {
        if (count > 0)
            content.append(buffer.data(), count);
        else if (errno != EINTR)
            return std::nullopt;
    }
    return content;
}

std::error_code replaceFile(std::string_view path, std::string_view content, Access access, Durability durability)
{
    const fs::path target = nativePath(path);
    const fs::path temporary = temporaryFor(target);
    std::error_code error = writeNewFile(temporary, target, content, access, durability);
    if (!error)
        fs::rename(temporary, target, error);
    if (error)
        ::unlink(temporary.c_str());
    else if (durability == Durability::Synced)
        syncFolderOf(target);
    return error;
}

std::error_code appendToFile(std::string_view path, std::string_view content, Access access)
{
    // O_NOFOLLOW refuses a link as the last part of the path. O_NONBLOCK keeps a pipe without a reader from holding
    // the caller up, and does nothing to a regular file.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    const Descriptor file(::open(nativePath(path).c_str(), kFlags, fileMode(access)));
    if (!file)
        return errno == ELOOP || errno == ENXIO || errno == EISDIR ? notRegularFile() : lastError();
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return lastError();
    if (!S_ISREG(status.st_mode))
        return notRegularFile();
    return file.writeAll(content) ? std::error_code() : lastError();
}

std::error_code notRegularFile()
{
    static const NotRegularCategory category;
    return {1, category};
}

bool createFolder(std::string_view path, Access access)
{
    return ::mkdir(nativePath(path).c_str(), access == Access::OwnerOnly ? 0700 : 0777) == 0;
}

bool createEmptyFile(std::string_view path, Access access)
{
    const Descriptor file(::open(nativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fileMode(access)));
    return static_cast<bool>(file);
}

std::error_code removeFile(std::string_view path)
{
    return ::unlink(nativePath(path).c_str()) == 0 || errno == ENOENT ? std::error_code() : lastError();
}

OwnFile readOwnFile(std::string_view path, std::size_t mostBytes)
{
    using State = OwnFile::State;
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    const Descriptor file(::open(nativePath(path).c_str(), kFlags));
    if (!file) {
        if (errno == ENOENT)
            return {};
        return {.state = errno == ELOOP || errno == ENXIO ? State::NotRegular : State::Unreadable};
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return {.state = State::Unreadable};
    if (!S_ISREG(status.st_mode) || status.st_nlink != 1)
        return {.state = State::NotRegular};
    if (status.st_uid != ::geteuid())
        return {.state = State::Foreign};
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {.state = State::Open};
    if (static_cast<std::uint64_t>(status.st_size) > mostBytes)
        return {.state = State::TooLarge};
    OwnFile own{.state = State::Own};
    std::array<char, 16384> buffer;
    while (const ssize_t count = ::read(file.get(), buffer.data(), buffer.size())) {
        if (count < 0 && errno != EINTR)
            return {.state = State::Unreadable};
        if (count > 0)
            own.content.append(buffer.data(), count);
        if (own.content.size() > mostBytes)  // It grows while it is read.
            return {.state = State::TooLarge};
    }
    return own;
}

std::error_code renameWithoutReplacing(std::string_view from, std::string_view to)
{
    const fs::path source = nativePath(from);
    const fs::path target = nativePath(to);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL)
        return lastError();
    // A file system that cannot refuse to replace: a link is never made over a name that exists.
    if (::link(source.c_str(), target.c_str()) != 0)
        return lastError();
    return ::unlink(source.c_str()) == 0 ? std::error_code() : lastError();
}

}  // namespace nolta::platform
