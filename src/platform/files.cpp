#include "platform/files.h"

#include <algorithm>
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
#include "platform/ownership.h"

namespace nolta::platform {
namespace {

namespace fs = std::filesystem;

/// Code page 1250 leaves this byte unassigned. In a path text it and two hexadecimal digits stand for one native byte.
constexpr char kByteEscape = '\x81';

std::string programFolderOverride;

class NotRegularCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "file type"; }
    std::string message(int) const override
    {
        return "not a regular file of this name alone, or reached through a link, so nothing is written through it";
    }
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

/// Beside the target, because a rename cannot cross file systems. Each call gives another name.
std::string temporaryFor(const std::string& name)
{
    static std::atomic<unsigned> counter = 0;
    return fmt::format(".{}.{}-{}.tmp", name, ::getpid(), ++counter);
}

/// Whether `entry` is a name that `temporaryFor(name)` gives, in this process or another.
bool isTemporaryFor(std::string_view entry, std::string_view name)
{
    const std::string prefix = fmt::format(".{}.", name);
    if (!entry.starts_with(prefix) || !entry.ends_with(".tmp"))
        return false;
    const std::string_view number = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
    const std::size_t dash = number.find('-');
    const auto isDigits = [](std::string_view text) {
        return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string_view::npos && isDigits(number.substr(0, dash)) && isDigits(number.substr(dash + 1));
}

/// A new file's, before the file mode mask takes its share.
mode_t fileMode(Access access)
{
    return access == Access::Everyone ? 0644 : 0600;
}

mode_t folderMode(Access access)
{
    return access == Access::Everyone ? 0755 : 0700;
}

/// What a replaced file keeps of its permissions.
mode_t keptMode(Access access)
{
    switch (access) {
    case Access::Everyone:
        return 0644;
    case Access::OwnerOnly:
        return 0755;
    default:
        return 0700;
    }
}

/// The part of `path` below the program's folder; empty when it lies elsewhere.
fs::path belowProgramFolder(const fs::path& path)
{
    return partBelow(nativePath(programFolder()), path);
}

/// Opens a folder to work in it by name. Whoever may write in the program's folder could put a symbolic link in place
/// of a folder there and have the program's files written into a folder of their choice, so below it no part of the
/// way may be a link: the error is then `notRegularFile()`. A folder elsewhere is one that the settings name, and is
/// taken as it stands.
std::error_code openFolder(const fs::path& path, Descriptor& folder)
{
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    const fs::path rest = belowProgramFolder(path);
    if (rest.empty()) {
        folder = Descriptor(::open((path / ".").c_str(), kFlags));
        return folder ? std::error_code() : lastError();
    }
    folder = Descriptor(::open(nativePath(programFolder()).c_str(), kFlags));
    if (!folder)
        return lastError();
    for (const fs::path& part : rest) {
        if (part.empty())
            continue;
        const int next = ::openat(folder.get(), part.c_str(), kFlags | O_NOFOLLOW);
        if (next < 0)
            return errno == ELOOP || errno == ENOTDIR ? notRegularFile() : lastError();
        folder = Descriptor(next);
    }
    return {};
}

/// The folder that holds `path`, opened as `openFolder` does, and the name of `path` in it.
std::error_code openPlace(fs::path path, Descriptor& folder, std::string& name)
{
    if (!path.has_filename())
        path = path.parent_path();  // A folder's path may end in a separator.
    name = path.filename().native();
    if (name.empty() || name == "." || name == "..")
        return notRegularFile();
    return openFolder(path.parent_path(), folder);
}

/// Creates a temporary file for `model` in `folder`, under a name that nothing had, and writes `content` into it.
/// `temporary` is then its name, also when the writing fails; it stays empty where no file was created. A name that is
/// taken may be what a kill left, or what whoever may write in the folder put there, and is passed over.
std::error_code writeNewFile(const Descriptor& folder, const std::string& model, std::string& temporary,
                             std::string_view content, Access access, Durability durability)
{
    constexpr int kAttempts = 8;
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    Descriptor file;
    for (int attempt = 0; attempt < kAttempts && !file; ++attempt) {
        const std::string name = temporaryFor(model);
        file = Descriptor(::openat(folder.get(), name.c_str(), kFlags, fileMode(access)));
        if (file)
            temporary = name;
        else if (errno != EEXIST)
            return lastError();
    }
    if (!file)
        return std::make_error_code(std::errc::file_exists);
    // Some shared folders have no permissions to set. What a link leads to is no model: whoever could put a link
    // there would choose the permissions.
    if (struct stat old{};
        ::fstatat(folder.get(), model.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode))
        ::fchmod(file.get(), old.st_mode & keptMode(access));
    if (!file.writeAll(content) || (durability == Durability::Synced && ::fsync(file.get()) != 0))
        return lastError();
    return {};
}

}  // namespace

namespace {

/// The parts of `path` from `from` on, without the empty one that a separator at the end gives.
fs::path partsFrom(fs::path::const_iterator from, fs::path::const_iterator end)
{
    fs::path rest;
    for (; from != end; ++from) {
        if (!from->empty())
            rest /= *from;
    }
    return rest;
}

}  // namespace

fs::path partBelow(fs::path folder, const fs::path& path)
{
    folder = folder.lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    const fs::path normal = path.lexically_normal();
    if (const auto [inFolder, inPath] = std::mismatch(folder.begin(), folder.end(), normal.begin(), normal.end());
        inFolder == folder.end())
        return partsFrom(inPath, normal.end());
    // A setting may reach the folder under another name: through a link on the way, a mount of it elsewhere, or a
    // path that starts where the program was started. Its own folders are then the same, and so is the rule for what
    // lies in them. The first folder on the way that is the program's decides, so that a link below it still counts.
    std::error_code error;
    const fs::path whole = fs::absolute(normal, error).lexically_normal();
    fs::path place;
    for (auto part = whole.begin(); !error && part != whole.end(); ++part) {
        place /= *part;
        if (std::error_code unlike; fs::equivalent(place, folder, unlike))
            return partsFrom(std::next(part), whole.end());
    }
    return {};
}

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

namespace {

std::optional<std::string> readAll(const Descriptor& file, std::error_code& reason,
                                   std::size_t mostBytes = std::string().max_size())
{
    std::string content;
    std::array<char, 16384> buffer;
    while (const ssize_t count = ::read(file.get(), buffer.data(), buffer.size())) {
        if (count > 0) {
            content.append(buffer.data(), count);
        } else if (errno != EINTR) {
            reason = lastError();
            return std::nullopt;
        }
        if (content.size() > mostBytes) {
            reason = std::make_error_code(std::errc::file_too_large);
            return std::nullopt;
        }
    }
    return content;
}

}  // namespace

std::optional<std::string> readFile(std::string_view path)
{
    std::error_code ignored;
    return readFile(path, ignored);
}

std::optional<std::string> readFile(std::string_view path, std::error_code& reason)
{
    reason.clear();
    const Descriptor file(::open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        reason = lastError();
        return std::nullopt;
    }
    return readAll(file, reason);
}

namespace {

class NotAFileCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "file type"; }
    std::string message(int) const override { return "a pipe, a device or a socket, not a file, so it is not read"; }
};

/// Why what `status` describes is not read as a file of at most `mostBytes`; none when it is read.
std::error_code unfitToRead(const struct stat& status, std::size_t mostBytes)
{
    if (S_ISDIR(status.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    if (!S_ISREG(status.st_mode))
        return notAFile();
    if (static_cast<std::uint64_t>(status.st_size) > mostBytes)
        return std::make_error_code(std::errc::file_too_large);
    return {};
}

}  // namespace

std::optional<std::string> readRegularFile(std::string_view path, std::size_t mostBytes, std::error_code& reason)
{
    // What is at the path is looked at before it is opened, for opening a device may already do something to it.
    // O_NONBLOCK lets a pipe that takes its place in between open at once, and the second look refuses it.
    const fs::path native = nativePath(path);
    struct stat status {};
    if (::stat(native.c_str(), &status) != 0) {
        reason = lastError();
        return std::nullopt;
    }
    if ((reason = unfitToRead(status, mostBytes)))
        return std::nullopt;
    const Descriptor file(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file || ::fstat(file.get(), &status) != 0) {
        reason = lastError();
        return std::nullopt;
    }
    if ((reason = unfitToRead(status, mostBytes)))
        return std::nullopt;
    return readAll(file, reason, mostBytes);  // It may grow while it is read.
}

std::error_code notAFile()
{
    static const NotAFileCategory category;
    return {1, category};
}

std::error_code replaceFile(std::string_view path, std::string_view content, Access access, Durability durability)
{
    Descriptor folder;
    std::string name;
    if (const std::error_code error = openPlace(nativePath(path), folder, name))
        return error;
    std::string temporary;
    std::error_code error = writeNewFile(folder, name, temporary, content, access, durability);
    if (!error && ::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0)
        error = lastError();
    if (error) {
        if (!temporary.empty())
            ::unlinkat(folder.get(), temporary.c_str(), 0);
    } else if (durability == Durability::Synced) {
        ::fsync(folder.get());  // Makes the rename durable. Not every file system can, and the file is whole anyway.
    }
    return error;
}

std::error_code replaceLinkedFile(std::string_view path, std::string_view content, Access access)
{
    const fs::path native = nativePath(path);
    struct stat status {};
    if (::lstat(native.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return replaceFile(path, content, access);
    std::error_code error;
    const fs::path target = fs::canonical(native, error);
    if (error)
        return error;
    // Replaced, it must stay what the start trusts, or the next start would refuse it.
    if (::lstat(target.c_str(), &status) != 0)
        return lastError();
    if (!S_ISREG(status.st_mode) || status.st_nlink != 1)
        return notRegularFile();
    if (status.st_uid != ::geteuid() || otherWriters(target, status))
        return std::make_error_code(std::errc::permission_denied);
    return replaceFile(pathText(target), content, access);
}

std::string unwrittenBecause(std::error_code reason)
{
    if (reason == std::errc::file_exists)
        return "všetky dočasné názvy, ktoré program pre jeho novú podobu skúsil, už v jeho priečinku niečo zaberá, a "
               "do súboru, ktorý program sám nevytvoril, nič nezapíše"_cp1250;
    if (reason == notRegularFile())
        return "na jeho mieste je rúra, zariadenie, súbor s viacerými názvami alebo odkaz, ktorý nevedie na súbor, a "
               "cez také program nič nezapíše"_cp1250;
    if (reason == std::errc::is_a_directory)
        return "na jeho mieste je priečinok"_cp1250;
    if (reason == std::errc::no_space_on_device || reason == std::errc::file_too_large)
        return "na disku preň nie je miesto"_cp1250;
    if (reason == std::errc::read_only_file_system)
        return "disk je len na čítanie"_cp1250;
    if (reason == std::errc::no_such_file_or_directory)
        return "chýba jeho priečinok, alebo súbor, na ktorý vedie odkaz na jeho mieste"_cp1250;
    if (reason == std::errc::permission_denied)
        return "program nemá právo zapisovať doň ani do jeho priečinka, alebo je to odkaz na súbor, ktorý nie je len "
               "účtu programu"_cp1250;
    return reason.message();
}

void removeLeftTemporaries(std::string_view path)
{
    Descriptor folder;
    std::string name;
    if (openPlace(nativePath(path), folder, name))
        return;
    const std::string ours = fmt::format(".{}.{}-", name, ::getpid());
    std::error_code error;
    const fs::path place = fs::path(nativePath(path)).parent_path();
    for (fs::directory_iterator entry(place.empty() ? "." : place, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string entryName = entry->path().filename();
        if (isTemporaryFor(entryName, name) && !entryName.starts_with(ours))
            ::unlinkat(folder.get(), entryName.c_str(), 0);  // Removes a name, never what a link leads to.
    }
}

std::error_code appendToFile(std::string_view path, std::string_view content, Access access)
{
    // O_NOFOLLOW refuses a link as the last part of the path. O_NONBLOCK keeps a pipe without a reader from holding
    // the caller up, and does nothing to a regular file.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    Descriptor folder;
    std::string name;
    if (const std::error_code error = openPlace(nativePath(path), folder, name))
        return error;
    const Descriptor file(::openat(folder.get(), name.c_str(), kFlags, fileMode(access)));
    if (!file)
        return errno == ELOOP || errno == ENXIO || errno == EISDIR ? notRegularFile() : lastError();
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return lastError();
    // A second hard link makes the file another's as well, and an append would reach it under that name too.
    if (!S_ISREG(status.st_mode) || status.st_nlink != 1)
        return notRegularFile();
    // In a folder that is the program's own, only another account's plan can have put such a file there.
    if (status.st_uid != ::geteuid() && !belowProgramFolder(nativePath(path)).empty())
        return std::make_error_code(std::errc::permission_denied);
    return file.writeAll(content) ? std::error_code() : lastError();
}

std::error_code notRegularFile()
{
    static const NotRegularCategory category;
    return {1, category};
}

bool createFolder(std::string_view path, Access access)
{
    Descriptor folder;
    std::string name;
    return !openPlace(nativePath(path), folder, name) && ::mkdirat(folder.get(), name.c_str(), folderMode(access)) == 0;
}

bool isPlainFolder(std::string_view path)
{
    Descriptor folder;
    return !openFolder(nativePath(path), folder);
}

bool createEmptyFile(std::string_view path, Access access)
{
    Descriptor folder;
    std::string name;
    if (openPlace(nativePath(path), folder, name))
        return false;
    const Descriptor file(
        ::openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, fileMode(access)));
    return static_cast<bool>(file);
}

std::error_code removeFile(std::string_view path)
{
    Descriptor folder;
    std::string name;
    if (const std::error_code error = openPlace(nativePath(path), folder, name))
        return error == std::errc::no_such_file_or_directory ? std::error_code() : error;
    return ::unlinkat(folder.get(), name.c_str(), 0) == 0 || errno == ENOENT ? std::error_code() : lastError();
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
    if (otherWriters(nativePath(path), status))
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

std::string whyNotOwn(std::string_view path, OwnFile::State state, std::size_t mostBytes)
{
    using State = OwnFile::State;
    const fs::path native = nativePath(path);
    struct stat status {};
    const bool isSeen = ::lstat(native.c_str(), &status) == 0;
    switch (state) {
    case State::Missing:
    case State::Own:
        return {};
    case State::Foreign:
        return "patrí účtu "_cp1250 + (isSeen ? accountText(status.st_uid) : "inému") + ", a nie účtu programu"_cp1250;
    case State::Open:
        if (!isSeen)
            return "môžu meniť aj iné účty"_cp1250;
        return "môžu meniť "_cp1250 + otherWriters(native, status).value_or("aj iné účty"_cp1250) + " (práva "_cp1250 +
               modeText(status) + ")";
    case State::TooLarge:
        return "má viac ako "_cp1250 + std::to_string(mostBytes) + " bajtov";
    case State::Unreadable:
        return "program nevie prečítať"_cp1250;
    default:
        break;
    }
    if (isSeen && S_ISLNK(status.st_mode))
        return "je symbolický odkaz"_cp1250;
    if (isSeen && S_ISDIR(status.st_mode))
        return "je priečinok"_cp1250;
    if (isSeen && !S_ISREG(status.st_mode))
        return "nie je obyčajný súbor, ale rúra alebo zariadenie"_cp1250;
    if (isSeen && status.st_nlink > 1)
        return "má aj iný názov (pevný odkaz; názvov má "_cp1250 + std::to_string(status.st_nlink) + ")";
    return "nie je obyčajný súbor s jediným názvom"_cp1250;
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
