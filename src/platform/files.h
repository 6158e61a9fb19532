#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Every path here is a text of the logic: code page 1250, with '/' or '\' between its parts.

namespace nolta::platform {

/// The path as the operating system knows it.
std::filesystem::path nativePath(std::string_view path);

/// The inverse of `nativePath`. What code page 1250 cannot hold is escaped, so that every file stays reachable.
std::string pathText(const std::filesystem::path& path);

/// The part of `path` below `folder`, as the names read after the first of its folders that is `folder`, also where a
/// link or a mount leads there under another name; empty where it lies elsewhere, or is the folder itself.
std::filesystem::path partBelow(std::filesystem::path folder, const std::filesystem::path& path);

/// The folder that holds the running program, without a separator at its end.
std::string programFolder();

/// Lets another folder stand for the program's; the empty text brings the true one back. Call it before threads start.
void setProgramFolder(std::string folder);

/// The names in a folder, in no particular order; none when it cannot be read.
std::vector<std::string> folderEntries(std::string_view folder);

/// The whole file, or nothing when it cannot be read.
std::optional<std::string> readFile(std::string_view path);

/// The same, with the reason when there is nothing.
std::optional<std::string> readFile(std::string_view path, std::error_code& reason);

/// A regular file of at most `mostBytes`, also one reached through a symbolic link; nothing for anything else, with the
/// reason: `is_a_directory` for a folder, `notAFile()` for a pipe, a device or a socket, `file_too_large` for a larger
/// file. None of these holds the caller up, so a file that never ends or never comes cannot stop the program.
std::optional<std::string> readRegularFile(std::string_view path, std::size_t mostBytes, std::error_code& reason);

/// Says that a path names a pipe, a device or a socket, which is never read as a file.
std::error_code notAFile();

/// Whom a file or folder lets in. A new one is given no more than that, whatever the process's file mode mask would
/// allow, and a replaced file keeps no more of its permissions.
enum class Access {
    Everyone,   ///< Others may read it, or look into the folder, but only its owner may write: at most 0644 (0755).
    OwnerOnly,  ///< Only its owner may write it, and a new one is its owner's alone.
    Private,    ///< Its owner's alone, also when it is replaced: for what holds secrets.
};

enum class Durability {
    Synced,    ///< On the disk when the call returns.
    Buffered,  ///< Survives a crash of the program, but perhaps not one of the machine.
};

// Below the program's folder no file is written, made or removed, and no folder made, through a symbolic link in place
// of one of the folders on the way: whoever may write there could otherwise send the program's files into a folder of
// their own.
// The error is then `notRegularFile()`. Folders that lie elsewhere are named by the settings, and taken as they stand.

/// Creates or replaces a file at one stroke: a reader sees the old content or the new, and a failure leaves the old.
/// A file that exists keeps as much of its permissions as `access` allows. The content goes into a temporary file
/// beside it that this call has just created, never into one that was there already, which whoever may write in the
/// folder could have made: after a few names that are taken, the error is `file_exists`, and nothing is changed.
[[nodiscard]] std::error_code replaceFile(std::string_view path, std::string_view content,
                                          Access access = Access::Everyone, Durability durability = Durability::Synced);

/// The same, but where `path` is a symbolic link, what it leads to is replaced, and the link stays: for the files
/// that the operator may keep elsewhere. That must be a regular file of this user's, of that one name, that no other
/// account may write; the error is otherwise `notRegularFile()`, or `permission_denied`, and nothing is written.
[[nodiscard]] std::error_code replaceLinkedFile(std::string_view path, std::string_view content, Access access);

/// Why a file could not be written, in the operator's words, as what follows "could not be saved:". Code page 1250.
std::string unwrittenBecause(std::error_code reason);

/// Removes what a `replaceFile` of `path` that was cut short, by a kill or a crash, left beside it. Call it only where
/// nothing else may be replacing the file, as while the program's folder is locked.
void removeLeftTemporaries(std::string_view path);

/// Appends to a regular file, creating it if need be; `access` is for a new one. Appends from several threads do not
/// interleave. Whoever may write in the folder could put a symbolic link, a pipe, a device or a hard link to another
/// file at the path, so nothing is ever written through one: the error is then `notRegularFile()`. Below the program's
/// folder, a file of another account's is as foreign: `permission_denied`.
[[nodiscard]] std::error_code appendToFile(std::string_view path, std::string_view content,
                                           Access access = Access::Everyone);

/// Says that a path names something other than a regular file of that one name, or leads through a link, and that
/// nothing was written through it.
std::error_code notRegularFile();

/// Creates one folder, never its parents; false when it cannot, or is there already.
[[nodiscard]] bool createFolder(std::string_view path, Access access = Access::Everyone);

/// Whether the path names a folder that, below the program's folder, is reached through no symbolic link.
bool isPlainFolder(std::string_view path);

/// Creates an empty file that is not there yet; false when it cannot, or is there already.
[[nodiscard]] bool createEmptyFile(std::string_view path, Access access = Access::Everyone);

/// A file that is not there counts as removed.
[[nodiscard]] std::error_code removeFile(std::string_view path);

/// What `readOwnFile` found at a path.
struct OwnFile {
    enum class State {
        Missing,     ///< Nothing is there.
        Own,         ///< `content` holds the file.
        NotRegular,  ///< A symbolic link, folder, pipe, device, or a file of several names.
        Foreign,     ///< Another user's file.
        Open,        ///< A file that others may write: everyone, a group that is not the user's own, an access list.
        TooLarge,
        Unreadable,
    };
    State state = State::Missing;
    std::string content;
};

/// Reads a file only while it is this user's alone: whoever else may write in its folder can plant a file of his own,
/// or a link to any file, at the path, but cannot make one that passes here. The checks and the reading are done on
/// one opened file, so nothing can be swapped in between.
OwnFile readOwnFile(std::string_view path, std::size_t mostBytes);

/// Why `readOwnFile(path, mostBytes)` did not read the file, in the operator's words, as what follows the file's name:
/// "patrí účtu nobody (uid 65534)". Empty for `Missing` and `Own`. Code page 1250.
std::string whyNotOwn(std::string_view path, OwnFile::State state, std::size_t mostBytes);

/// Renames a file or folder, but never over what is at `to` already: the error is then `file_exists`.
[[nodiscard]] std::error_code renameWithoutReplacing(std::string_view from, std::string_view to);

}  // namespace nolta::platform
