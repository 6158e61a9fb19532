#include "platform/folder_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/ownership.h"

namespace nolta::platform {
namespace {

namespace fs = std::filesystem;

constexpr char kLockName[] = "rk3100.lock";

// The program's folder.

const std::string& whyNotToServe()
{
    static const std::string text =
        " Program v ňom drží všetko, čomu verí: predaje, rozpracované doklady a zámok, ktorý bráni druhej pokladni. "
        "Preto sa nespustí. "_cp1250;
    return text;
}

[[noreturn]] void refuseFolder(int error, const std::string& text)
{
    throw FolderLockRefused({error, std::generic_category()}, text, true);
}

/// The program's folder must be the account's own, and written by no one else.
void checkProgramFolder(const fs::path& path, const struct stat& status)
{
    const std::string folder = pathText(path);
    if (status.st_uid != ::geteuid()) {
        const std::string owner = accountText(status.st_uid);
        const std::string running = accountText(::geteuid());
        refuseFolder(EPERM, "Priečinok programu "_cp1250 + folder + " patrí účtu "_cp1250 + owner +
                                ", a nie účtu "_cp1250 + running + ", pod ktorým program beží."_cp1250 +
                                whyNotToServe() +
                                "Spustite program pod účtom, ktorému priečinok patrí, alebo ho so "
                                "všetkým, čo obsahuje, dajte účtu, pod ktorým program beží (chown -R)."_cp1250);
    }
    if (const auto writers = otherWriters(path, status)) {
        refuseFolder(EACCES, "Do priečinka programu "_cp1250 + folder + " môžu zapisovať "_cp1250 + *writers +
                                 " (práva "_cp1250 + modeText(status) + ")." + whyNotToServe() +
                                 "Odoberte im to právo (chmod go-w "_cp1250 + folder +
                                 ") a spustite program znova. POS, ktorý pracuje pod iným účtom, nech odovzdáva úlohy "
                                 "do vlastného priečinka mimo priečinka programu (inputPath a infoPath)."_cp1250);
    }
}

/// Whoever may rename what is in a folder on the way to the program's could put a folder of their own in its place.
/// The sticky bit keeps others from renaming what is not theirs, as it does in /tmp.
void checkFolderOnTheWay(const fs::path& path, const fs::path& programFolder)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return;  // It was passed on the way to the program's folder, which is all that matters here.
    const std::string where = pathText(path) + ", na ceste k priečinku programu "_cp1250 + pathText(programFolder);
    if (status.st_uid != 0 && status.st_uid != ::geteuid()) {
        refuseFolder(EPERM, "Priečinok "_cp1250 + where + ", patrí účtu "_cp1250 + accountText(status.st_uid) +
                                ", ktorý by tak mohol priečinok programu nahradiť svojím."_cp1250 + whyNotToServe() +
                                "Presuňte priečinok programu tam, kde každý priečinok na ceste k nemu patrí účtu root "
                                "alebo účtu, pod ktorým program beží."_cp1250);
    }
    if ((status.st_mode & S_ISVTX) != 0)
        return;
    if (const auto writers = otherWriters(path, status)) {
        refuseFolder(EACCES, "Do priečinka "_cp1250 + where + ", môžu zapisovať "_cp1250 + *writers +
                                 " (práva "_cp1250 + modeText(status) +
                                 "), a tak priečinok programu nahradiť svojím."_cp1250 + whyNotToServe() +
                                 "Odoberte im to právo (chmod go-w "_cp1250 + pathText(path) +
                                 ") alebo ho chráňte príznakom t (chmod +t "_cp1250 + pathText(path) +
                                 "), a spustite program znova."_cp1250);
    }
}

// The lock file.

const std::string& whatToDo()
{
    static const std::string text =
        " Bez neho by v priečinku mohli pracovať dve pokladne, preto sa program nespustí. Odstráňte to, čo je na "
        "mieste súboru, a spustite program znova; súbor si vytvorí sám."_cp1250;
    return text;
}

[[noreturn]] void refuse(int error, const fs::path& path, std::string_view why, const std::string& what = whatToDo())
{
    throw FolderLockRefused({error, std::generic_category()},
                            "Súbor zámku "_cp1250 + pathText(path) + " " + std::string(why) + "." + what);
}

[[noreturn]] void refuseForeign(int error, const fs::path& path, uid_t owner)
{
    refuse(error, path,
           "patrí inému účtu, "_cp1250 + accountText(owner) + ", a nie účtu "_cp1250 + accountText(::geteuid()) +
               ", pod ktorým program beží"_cp1250);
}

/// Says what keeps the program's account from opening or making the file in the folder that it has opened.
[[noreturn]] void refuseDenied(int error, int folder, const fs::path& path)
{
    struct stat status {};
    if (::fstatat(folder, kLockName, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        struct stat folderStatus {};
        ::fstat(folder, &folderStatus);
        const std::string folderText = pathText(path.parent_path());
        refuse(error, path,
               "sa nedá vytvoriť, lebo jeho priečinok nedovoľuje zapisovať ani svojmu účtu (práva "_cp1250 +
                   modeText(folderStatus) + ")",
               " Bez neho by v priečinku mohli pracovať dve pokladne, preto sa program nespustí. Dajte účtu právo "
               "zapisovať doň (chmod u+w "_cp1250 +
                   folderText + ") a spustite program znova."_cp1250);
    }
    if (status.st_uid != ::geteuid())
        refuseForeign(error, path, status.st_uid);
    refuse(error, path,
           "má práva "_cp1250 + modeText(status) + ", ktoré ani jeho vlastníkovi nedovoľujú ho otvoriť"_cp1250,
           " Bez neho by v priečinku mohli pracovať dve pokladne, preto sa program nespustí. Vráťte mu právo čítať "
           "(chmod 600 "_cp1250 +
               pathText(path) + ") alebo ho odstráňte, a spustite program znova; súbor si vytvorí sám."_cp1250);
}

[[noreturn]] void refuseUnopened(int error, int folder, const fs::path& path)
{
    if (error == ELOOP)
        refuse(error, path, "je symbolický odkaz, ktorý program nesleduje"_cp1250);
    if (error == EISDIR)
        refuse(error, path, "je priečinok"_cp1250);
    if ((error == EACCES || error == EPERM) && folder >= 0)
        refuseDenied(error, folder, path);
    throw FolderLockRefused({error, std::generic_category()},
                            "Súbor zámku "_cp1250 + pathText(path) + " sa nedá otvoriť ani vytvoriť ("_cp1250 +
                                std::strerror(error) +
                                "). Bez neho by v priečinku mohli pracovať dve pokladne, preto sa program nespustí. "
                                "Spustite program pod účtom, ktorému patrí jeho priečinok, alebo mu dajte právo doň "
                                "zapisovať."_cp1250);
}

/// Only a file of the program's own account, which no one else may open, keeps another account from holding the lock
/// and so the till from starting.
void checkOwnFile(int file, int folder, const fs::path& path)
{
    struct stat status {};
    if (::fstat(file, &status) != 0)
        refuseUnopened(errno, folder, path);
    if (S_ISDIR(status.st_mode))
        refuse(EISDIR, path, "je priečinok"_cp1250);
    if (!S_ISREG(status.st_mode))
        refuse(EINVAL, path, "nie je obyčajný súbor"_cp1250);
    if (status.st_uid != ::geteuid())
        refuseForeign(EPERM, path, status.st_uid);
    // Whoever holds the other name could open the file there, and take the lock without coming into the folder.
    if (status.st_nlink != 1) {
        refuse(EMLINK, path,
               "má aj iný názov (pevný odkaz; názvov má "_cp1250 + std::to_string(status.st_nlink) +
                   "), cez ktorý ho môže otvoriť aj iný program"_cp1250);
    }
    if ((status.st_mode & 0077) != 0)
        ::fchmod(file, 0600);  // One made by an earlier version was readable by all.
}

/// The folder, opened once it is clear that no other account can change what is in it. Only looked at, so that an
/// account may lack the right to read it.
Descriptor ownFolder(const fs::path& path)
{
    Descriptor folder(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (!folder || ::fstat(folder.get(), &status) != 0)
        refuseUnopened(errno, -1, path / kLockName);
    checkProgramFolder(path, status);
    for (fs::path way = path; way != way.root_path();) {
        way = way.parent_path();
        checkFolderOnTheWay(way, path);
    }
    return folder;
}

/// The folder's path, whole and without a separator at its end.
fs::path folderPath(std::string_view folder)
{
    fs::path path = fs::absolute(nativePath(folder)).lexically_normal();
    return path.has_filename() || path == path.root_path() ? path : path.parent_path();
}

Descriptor lockedFile(const fs::path& folderPath)
{
    const fs::path path = folderPath / kLockName;
    const Descriptor folder = ownFolder(folderPath);
    // Whoever may write in the folder could put a link there, and have the lock taken on a file of their choice.
    Descriptor file(
        ::openat(folder.get(), kLockName, O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600));
    if (!file)
        refuseUnopened(errno, folder.get(), path);
    checkOwnFile(file.get(), folder.get(), path);
    // A lock of the open file, not of the process, so that a second one in this process is refused as well.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            throw std::system_error(EBUSY, std::generic_category(), path);
        refuseUnopened(errno, folder.get(), path);
    }
    return file;
}

}  // namespace

void requireOwnFolder(std::string_view folder)
{
    ownFolder(folderPath(folder));
}

FolderLock::FolderLock(std::string_view folder) : descriptor_(lockedFile(folderPath(folder))) {}

FolderLock::~FolderLock()
{
    // A child process that is just being started shares the descriptor, and would keep the lock alive.
    ::flock(descriptor_.get(), LOCK_UN);
}

}  // namespace nolta::platform
