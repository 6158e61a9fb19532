#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What lies in the program's folder is held to the folder's own rule: whatever another account could change there is
// as good as the folder being that account's. Checked at the start, before any of it is read, written or run, and
// after `requireOwnFolder`, for the rule protects nothing in a folder that is not the program's own.

namespace nolta::platform {

/// Looks at every file and folder below `folder` that the program reads, writes or runs: its settings, the scripts
/// that it runs, the sales, the message store, the logs that hold jobs. Throws `FolderLockRefused`, which refuses the
/// folder, for the first that another account owns or may write, that is a link or something else in place of what the
/// program keeps there, or that has a second name. A file that only the program writes, which is its own but which
/// others may read or write, it makes its owner's alone, and so the settings, which hold passwords. Returns what the
/// operator is to be told, a text each in code page 1250: what it set right, and an empty sales database.
std::vector<std::string> requireOwnContents(std::string_view folder);

/// A file or a folder that a setting names.
struct NamedPath {
    enum class Use {
        Read,     ///< A file that the program reads or runs as it stands, as it does its settings.
        Written,  ///< A file that the program alone writes, as it does its logs.
        Folder,   ///< A folder that the program writes in.
    };
    std::string path;  ///< Code page 1250.
    Use use;
};

/// Holds what the settings name below `folder`, the program's, and every folder on the way there, to the rule of
/// `requireOwnContents`, and throws and returns as it does. What lies elsewhere the settings choose as it stands.
/// Call it once the settings are read, and before any of it is used.
std::vector<std::string> requireOwnNamedFiles(std::string_view folder, const std::vector<NamedPath>& named);

/// Whether `path` names something below `folder`, and not the folder itself.
bool liesBelow(std::string_view folder, std::string_view path);

/// What stands in the way of the sales database below `folder`, the program's, as `requireOwnContents` would say it:
/// a link or a thing of another kind in place of "Sales", its database or the database's -wal or -shm file, or one
/// of them that another account owns or may write. Nothing when none does. Code page 1250.
std::optional<std::string> booksObstacle(std::string_view folder);

/// Why the script at `path` must not be run: another account owns it or may write it, or it is not a file; nothing
/// when the program may run it, or there is none. A link is followed, and what it leads to is judged. Code page 1250.
std::optional<std::string> whyNotToRun(std::string_view path);

}  // namespace nolta::platform
