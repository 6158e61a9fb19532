#include "platform/folder_lock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/code_page.h"
#include "platform/files.h"

namespace nolta::platform {
namespace {

constexpr char kLockName[] = "rk3100.lock";

const std::string& whatToDo()
{
    static const std::string text =
        " Bez neho by v priečinku mohli pracovať dve pokladne, preto sa program nespustí. Odstráňte to, čo je na "
        "mieste "
        "súboru, a spustite program znova; súbor si vytvorí sám."_cp1250;
    return text;
}

[[noreturn]] void refuse(int error, const std::filesystem::path& path, std::string_view why)
{
    throw FolderLockRefused({error, std::generic_category()},
                            "Súbor zámku "_cp1250 + pathText(path) + " " + std::string(why) + "." + whatToDo());
}

[[noreturn]] void refuseUnopened(int error, const std::filesystem::path& path)
{
    if (error == ELOOP)
        refuse(error, path, "je symbolický odkaz, ktorý program nesleduje"_cp1250);
    if (error == EISDIR)
        refuse(error, path, "je priečinok"_cp1250);
    throw FolderLockRefused({error, std::generic_category()},
                            "Súbor zámku "_cp1250 + pathText(path) + " sa nedá otvoriť ani vytvoriť ("_cp1250 +
                                std::strerror(error) +
                                "). Bez neho by v priečinku mohli pracovať dve pokladne, preto sa program nespustí. "
                                "Spustite program pod účtom, ktorému patrí jeho priečinok, alebo mu dajte právo doň "
                                "zapisovať."_cp1250);
}

/// Only a file of the program's own account, which no one else may open, keeps another account from holding the lock
/// and so the till from starting.
void checkOwnFile(int file, const std::filesystem::path& path)
{
    struct stat status {};
    if (::fstat(file, &status) != 0)
        refuseUnopened(errno, path);
    if (S_ISDIR(status.st_mode))
        refuse(EISDIR, path, "je priečinok"_cp1250);
    if (!S_ISREG(status.st_mode))
        refuse(EINVAL, path, "nie je obyčajný súbor"_cp1250);
    if (status.st_uid != ::geteuid())
        refuse(EPERM, path, "patrí inému účtu"_cp1250);
    if ((status.st_mode & 0077) != 0)
        ::fchmod(file, 0600);  // One made by an earlier version was readable by all.
}

Descriptor lockedFile(const std::filesystem::path& path)
{
    // Whoever may write in the folder could put a link there, and have the lock taken on a file of their choice.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600));
    if (!file)
        refuseUnopened(errno, path);
    checkOwnFile(file.get(), path);
    // A lock of the open file, not of the process, so that a second one in this process is refused as well.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            throw std::system_error(EBUSY, std::generic_category(), path);
        refuseUnopened(errno, path);
    }
    return file;
}

}  // namespace

FolderLock::FolderLock(std::string_view folder) : descriptor_(lockedFile(nativePath(folder) / kLockName)) {}

FolderLock::~FolderLock()
{
    // A child process that is just being started shares the descriptor, and would keep the lock alive.
    ::flock(descriptor_.get(), LOCK_UN);
}

}  // namespace nolta::platform
