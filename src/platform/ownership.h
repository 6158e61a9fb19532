#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

// Who may change a file or a folder, told in the operator's words. Shared by the checks of the program's folder and
// of what lies in it, so that both hold one rule.

namespace nolta::platform {

/// "nobody (uid 65534)", or the number alone for an account without a name. Code page 1250.
std::string accountText(uid_t account);

/// The permission bits, as `chmod` takes them: "0644".
std::string modeText(const struct stat& status);

/// Who else but the owner may write what `status` describes; nothing when no one. A group counts unless it is the
/// owner's own: of the owner's name, the first group of the owner and of no other account. An access list shows its
/// widest grant in the group's bits, so one that allows writing lets others write. Code page 1250.
std::optional<std::string> otherWriters(const std::filesystem::path& path, const struct stat& status);

}  // namespace nolta::platform
