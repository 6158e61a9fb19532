#include "platform/ownership.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include <fmt/core.h>
#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>

#include "platform/code_page.h"
#include "platform/files.h"

namespace nolta::platform {
namespace {

/// Calls one of the `get…_r` functions with a buffer that is large enough; null when there is no such entry.
template <typename Entry, typename Id, typename Lookup>
std::optional<Entry> lookUp(Id id, Lookup lookup, std::vector<char>& buffer)
{
    Entry entry{};
    Entry* found = nullptr;
    for (buffer.resize(16384);; buffer.resize(buffer.size() * 2)) {
        const int error = lookup(id, &entry, buffer.data(), buffer.size(), &found);
        if (error != ERANGE)
            return error == 0 && found ? std::optional(entry) : std::nullopt;
    }
}

std::string groupText(gid_t group)
{
    std::vector<char> buffer;
    const auto entry = lookUp<struct group>(group, ::getgrgid_r, buffer);
    return entry ? pathText(entry->gr_name) : "s číslom "_cp1250 + std::to_string(group);
}

/// Whether another account than `account` has `group` as its first group, which makes it a member as well, although
/// the group's own list does not name it.
bool isAnotherAccountsFirstGroup(gid_t group, uid_t account)
{
    static std::mutex mutex;  // The walk through the accounts has one position for the whole process.
    const std::lock_guard lock(mutex);
    ::setpwent();
    bool found = false;
    std::vector<char> buffer(16384);
    passwd entry{};
    for (passwd* next = nullptr; !found;) {
        const int error = ::getpwent_r(&entry, buffer.data(), buffer.size(), &next);
        if (error == ERANGE) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !next)
            break;
        found = next->pw_gid == group && next->pw_uid != account;
    }
    ::endpwent();
    return found;
}

/// Whether the group is the account's own, as a system that gives each user a group of the user's name makes it:
/// the user's first group, and no one else's, neither by the group's list nor as another account's first group.
bool isPrivateGroup(gid_t group, uid_t account)
{
    std::vector<char> userBuffer;
    std::vector<char> groupBuffer;
    const auto user = lookUp<passwd>(account, ::getpwuid_r, userBuffer);
    const auto entry = lookUp<struct group>(group, ::getgrgid_r, groupBuffer);
    if (!user || !entry || user->pw_gid != group || std::strcmp(user->pw_name, entry->gr_name) != 0)
        return false;
    for (char** member = entry->gr_mem; *member; ++member) {
        if (std::strcmp(*member, user->pw_name) != 0)
            return false;
    }
    return !isAnotherAccountsFirstGroup(group, account);
}

}  // namespace

std::string accountText(uid_t account)
{
    std::vector<char> buffer;
    const auto entry = lookUp<passwd>(account, ::getpwuid_r, buffer);
    return entry ? fmt::format("{} (uid {})", pathText(entry->pw_name), account) : fmt::format("uid {}", account);
}

std::string modeText(const struct stat& status)
{
    return fmt::format("{:04o}", status.st_mode & 07777);
}

std::optional<std::string> otherWriters(const std::filesystem::path& path, const struct stat& status)
{
    if ((status.st_mode & S_IWOTH) != 0)
        return "všetky účty"_cp1250;
    if ((status.st_mode & S_IWGRP) == 0)
        return std::nullopt;
    if (::lgetxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) > 0)
        return "aj iné účty, ktorým to dovoľuje jeho zoznam prístupu (ACL)"_cp1250;
    if (isPrivateGroup(status.st_gid, status.st_uid))
        return std::nullopt;
    return "aj členovia skupiny "_cp1250 + groupText(status.st_gid);
}

}  // namespace nolta::platform
