#include "platform/folder_contents.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/ownership.h"

namespace nolta::platform {
namespace {

namespace fs = std::filesystem;

enum class Kind {
    Folder,   ///< Made by the program, which keeps its files there.
    Trusted,  ///< Written by the operator or an installer, and read or run by the program as it stands.
    Secret,   ///< Trusted, and holding passwords: its owner's alone.
    Kept,     ///< Written by the program alone.
    Books,    ///< Kept, and holding the sales.
};

struct Entry {
    const char* name;
    Kind kind;
};

/// Each folder comes before what lies in it, so that nothing is looked for through a link. The records of documents
/// under way and of the last one are not here: the start reads each only as the program's own, and where it is not,
/// holds its documents in doubt, which no change of its mode could undo.
constexpr Entry kEntries[] = {
    {"config.ini", Kind::Secret},
    {"header", Kind::Trusted},
    {"footer", Kind::Trusted},
    {"style.ini", Kind::Trusted},
    {"rk3100win.vsf", Kind::Trusted},
    {"service.org", Kind::Trusted},
    {"startApp.bat", Kind::Trusted},
    {"sendEmail.bat", Kind::Trusted},
    {"servisna_podpora.exe", Kind::Trusted},
    {"Sales", Kind::Folder},
    {"Sales/sales.db", Kind::Books},
    {"Sales/sales.db-wal", Kind::Kept},
    {"Sales/sales.db-shm", Kind::Kept},
    {"Sales/sales.db-journal", Kind::Kept},
    {"XML", Kind::Folder},
    {"XML/xmlLog.txt", Kind::Kept},
    {"mail", Kind::Folder},
    {"CHDU3100_FW", Kind::Folder},
    {"CHDU3100_FW/CHDU3100_FWUPD.bat", Kind::Trusted},
    {"errorLog.txt", Kind::Kept},
    {"debug.txt", Kind::Kept},
    {"debug_msg.txt", Kind::Kept},
    {"fmerr.bin", Kind::Kept},
    {"zurnal.txt", Kind::Kept},
};

const std::string& whyNotToServe()
{
    static const std::string text =
        " Kto ho môže zmeniť, môže zmeniť aj predaje, nastavenia alebo to, čo program spúšťa. Preto sa program "
        "nespustí. "_cp1250;
    return text;
}

[[noreturn]] void refuse(int error, const std::string& text)
{
    throw FolderLockRefused({error, std::generic_category()}, text, true);
}

std::string nameOf(Kind kind, const fs::path& path)
{
    if (kind == Kind::Folder)
        return "Priečinok "_cp1250 + pathText(path);
    return (kind == Kind::Books ? "Databáza predajov "_cp1250 : "Súbor "_cp1250) + pathText(path);
}

bool isOperators(Kind kind)
{
    return kind == Kind::Trusted || kind == Kind::Secret;
}

/// What the operator may remove from where the program keeps a file or a folder, and what follows.
std::string whatToRemove(Kind kind)
{
    switch (kind) {
    case Kind::Folder:
        return "program si priečinok vytvorí sám"_cp1250;
    case Kind::Books:
        return "ak je to databáza tejto pokladne, dajte na jej miesto ju samu, inak to odstráňte a program si "
               "založí novú"_cp1250;
    case Kind::Kept:
        return "program si súbor vytvorí sám, keď ho bude potrebovať"_cp1250;
    default:
        return "na jeho miesto potom dajte súbor, ktorý tam patrí, napríklad zo zálohy"_cp1250;
    }
}

/// What stands at a path that is not a regular file: "priečinok", "rúra" …
std::string kindText(const struct stat& status)
{
    if (S_ISDIR(status.st_mode))
        return "priečinok"_cp1250;
    if (S_ISFIFO(status.st_mode))
        return "rúra"_cp1250;
    if (S_ISSOCK(status.st_mode))
        return "soket"_cp1250;
    return "zariadenie"_cp1250;
}

/// A link, or a thing of another kind, where the program keeps a file or a folder of its own.
void checkKind(Kind kind, const fs::path& path, const struct stat& status, const std::string& consequence)
{
    const std::string name = nameOf(kind, path);
    const std::string mend = "Odstráňte to, čo stojí na jeho mieste (rm "_cp1250 +
                             (S_ISDIR(status.st_mode) ? "-r " : "") + pathText(path) + "); "_cp1250 +
                             whatToRemove(kind) + ".";
    if (S_ISLNK(status.st_mode))
        refuse(ELOOP, name + " je symbolický odkaz, a program pod svojím priečinkom žiadny nesleduje."_cp1250 +
                          consequence + mend);
    const bool isFolder = S_ISDIR(status.st_mode);
    if (kind == Kind::Folder && !isFolder)
        refuse(ENOTDIR, name + " nie je priečinok, ale súbor."_cp1250 + consequence + mend);
    if (kind != Kind::Folder && !S_ISREG(status.st_mode))
        refuse(isFolder ? EISDIR : EINVAL,
               name + " nie je súbor, ale "_cp1250 + kindText(status) + "." + consequence + mend);
}

/// A link that the operator may put in place of a file, and that leads to something else than a file.
void checkLinkTarget(Kind kind, const fs::path& link, const fs::path& target, const struct stat& status,
                     const std::string& consequence)
{
    if (S_ISREG(status.st_mode))
        return;
    refuse(S_ISDIR(status.st_mode) ? EISDIR : EINVAL,
           nameOf(kind, link) + " je symbolický odkaz na "_cp1250 +
               (S_ISFIFO(status.st_mode) ? "rúru"_cp1250 : kindText(status)) + " " + pathText(target) +
               ", a nie na súbor."_cp1250 + consequence + "Odstráňte odkaz (rm "_cp1250 + pathText(link) +
               "); "_cp1250 + whatToRemove(kind) + ".");
}

/// `name` says what is at `path`, and how it is reached when by a link.
void checkOwner(Kind kind, const std::string& name, const fs::path& path, const struct stat& status,
                const std::string& consequence)
{
    if (status.st_uid == ::geteuid())
        return;
    const bool isFolder = kind == Kind::Folder;
    // The operator's own files hold what the program cannot make anew: the shop's settings, its scripts.
    const std::string removal = isOperators(kind) ? "." : ", alebo ho odstráňte; "_cp1250 + whatToRemove(kind) + ".";
    refuse(EPERM, name + " patrí účtu "_cp1250 + accountText(status.st_uid) + ", a nie účtu "_cp1250 +
                      accountText(::geteuid()) + ", pod ktorým program beží."_cp1250 + consequence +
                      "Skontrolujte "_cp1250 + (isFolder ? "všetko, čo obsahuje,"_cp1250 : "jeho obsah"_cp1250) +
                      " a dajte ho účtu programu (chown "_cp1250 + (isFolder ? "-R " : "") +
                      std::to_string(::geteuid()) + " " + pathText(path) + ")" + removal);
}

void checkWriters(const std::string& name, const fs::path& path, const struct stat& status,
                  const std::string& consequence)
{
    const auto writers = otherWriters(path, status);
    if (!writers)
        return;
    refuse(EACCES, name + " môžu meniť "_cp1250 + *writers + " (práva "_cp1250 + modeText(status) + ")." + consequence +
                       "Odoberte im to právo (chmod go-w "_cp1250 + pathText(path) +
                       "), skontrolujte jeho obsah a spustite program znova."_cp1250);
}

/// A second name lets whoever holds it reach the file without coming into the folder, and a write under one name
/// changes the other.
void checkSingleName(Kind kind, const fs::path& path, const struct stat& status, const std::string& consequence)
{
    if (status.st_nlink == 1)
        return;
    refuse(EMLINK,
           nameOf(kind, path) + " má aj iný názov (pevný odkaz; názvov má "_cp1250 + std::to_string(status.st_nlink) +
               "), cez ktorý ho môže meniť aj iný program alebo účet."_cp1250 + consequence +
               "Nájdite jeho ďalšie názvy (find / -xdev -samefile "_cp1250 + pathText(path) +
               ") a odstráňte ich, alebo ho nahraďte jeho kópiou (cp -p a mv), a spustite program znova."_cp1250);
}

/// Only the program writes it, so others lose what they should never have had.
std::optional<std::string> keepToOwner(Kind kind, const fs::path& path, const struct stat& status)
{
    if ((status.st_mode & 0077) == 0)
        return std::nullopt;
    if (::chmod(path.c_str(), status.st_mode & 0700) != 0)
        refuse(errno, nameOf(kind, path) + " môžu čítať aj iné účty (práva "_cp1250 + modeText(status) +
                          "), a program im to právo nevie odobrať. Odoberte ho (chmod go= "_cp1250 + pathText(path) +
                          ") a spustite program znova."_cp1250);
    return nameOf(kind, path) + " mohli čítať alebo meniť aj iné účty (práva "_cp1250 + modeText(status) +
           "). Program ho odteraz drží len pre svoj účet (chmod go=). Ak ho mohol zmeniť niekto iný, skontrolujte "
           "jeho obsah."_cp1250;
}

/// The passwords that the settings hold can be turned back, so only the file's owner may read them.
std::optional<std::string> keepSecret(const std::string& name, const fs::path& path, const struct stat& status)
{
    if ((status.st_mode & 0077) == 0)
        return std::nullopt;
    if (::chmod(path.c_str(), status.st_mode & 0700) != 0)
        refuse(errno, name + " môžu čítať aj iné účty (práva "_cp1250 + modeText(status) +
                          "), hoci drží heslá, a program im to právo nevie odobrať. Odoberte ho (chmod go= "_cp1250 +
                          pathText(path) + ") a spustite program znova."_cp1250);
    return name + " mohli čítať aj iné účty (práva "_cp1250 + modeText(status) +
           "), a drží heslá: úložiska kľúčov, používateľov a pošty. Program ho odteraz drží len pre svoj účet "
           "(chmod go=)."_cp1250;
}

/// The operator's file at `path`, or what a link there leads to.
std::optional<std::string> checkOperators(Kind kind, const fs::path& path, struct stat status,
                                          const std::string& consequence)
{
    fs::path file = path;
    std::string name = nameOf(kind, path);
    if (S_ISLNK(status.st_mode)) {
        // A link to a file elsewhere is read as before; whatever it leads to is held to the rule.
        std::error_code error;
        file = fs::canonical(path, error);
        if (error || ::stat(file.c_str(), &status) != 0)
            return std::nullopt;  // Read as missing.
        checkLinkTarget(kind, path, file, status, consequence);
        name = nameOf(kind, file) + ", na ktorý vedie odkaz "_cp1250 + pathText(path) + ",";
    } else {
        checkKind(kind, path, status, consequence);
    }
    checkOwner(kind, name, file, status, consequence);
    checkWriters(name, file, status, consequence);
    return kind == Kind::Secret ? keepSecret(name, file, status) : std::nullopt;
}

/// What the operator is told of an entry, if anything.
std::optional<std::string> check(const Entry& entry, const fs::path& path,
                                 const std::string& consequence = whyNotToServe())
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return std::nullopt;  // Missing: the program makes it for itself.
    if (isOperators(entry.kind))
        return checkOperators(entry.kind, path, status, consequence);
    checkKind(entry.kind, path, status, consequence);
    checkOwner(entry.kind, nameOf(entry.kind, path), path, status, consequence);
    if (entry.kind == Kind::Folder) {
        checkWriters(nameOf(entry.kind, path), path, status, consequence);
        return std::nullopt;
    }
    checkSingleName(entry.kind, path, status, consequence);
    std::optional<std::string> mended = keepToOwner(entry.kind, path, status);
    if (entry.kind != Kind::Books || status.st_size != 0)
        return mended;
    return nameOf(entry.kind, path) +
           " je prázdna (0 bajtov), a program v nej začína knihy odznova. Ak v nej boli predaje, ukončite program a "
           "obnovte ju zo zálohy."_cp1250 +
           (mended ? " " + *mended : "");
}

/// The language files and the message store's month folders, which have names of their own.
std::vector<std::pair<std::string, Kind>> namedEntries(const fs::path& folder)
{
    std::vector<std::pair<std::string, Kind>> entries;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().extension() == ".lang")
            entries.emplace_back(entry->path().filename(), Kind::Trusted);
    }
    for (fs::directory_iterator entry(folder / "XML", error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename();
        if (name.size() == 6 && std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; }))
            entries.emplace_back("XML/" + name, Kind::Folder);
    }
    std::ranges::sort(entries);
    return entries;
}

Kind kindOf(NamedPath::Use use)
{
    switch (use) {
    case NamedPath::Use::Read:
        return Kind::Trusted;
    case NamedPath::Use::Written:
        return Kind::Kept;
    default:
        return Kind::Folder;
    }
}

}  // namespace

std::vector<std::string> requireOwnContents(std::string_view folderText)
{
    const fs::path folder = nativePath(folderText);
    std::vector<std::string> notices;
    const auto note = [&](std::optional<std::string> notice) {
        if (notice)
            notices.push_back(std::move(*notice));
    };
    for (const Entry& entry : kEntries)
        note(check(entry, folder / entry.name));
    for (const auto& [name, kind] : namedEntries(folder))
        note(check({name.c_str(), kind}, folder / name));
    return notices;
}

std::vector<std::string> requireOwnNamedFiles(std::string_view folderText, const std::vector<NamedPath>& named)
{
    const fs::path folder = nativePath(folderText);
    std::vector<std::string> notices;
    for (const NamedPath& each : named) {
        // Each folder on the way is held to the rule before what lies in it, as the program's own are.
        const fs::path rest = partBelow(folder, nativePath(each.path));
        fs::path place = folder;
        for (auto part = rest.begin(); part != rest.end(); ++part) {
            place /= *part;
            const Kind kind = std::next(part) == rest.end() ? kindOf(each.use) : Kind::Folder;
            if (std::optional<std::string> notice = check({"", kind}, place))
                notices.push_back(std::move(*notice));
        }
    }
    return notices;
}

bool liesBelow(std::string_view folder, std::string_view path)
{
    return !partBelow(nativePath(folder), nativePath(path)).empty();
}

std::optional<std::string> booksObstacle(std::string_view folderText)
{
    static const std::string consequence =
        " Program preto do nej nezapíše nič, a predaj, ktorý zapísať nemôže, drží, kým to nebude možné. "_cp1250;
    const fs::path folder = nativePath(folderText);
    try {
        for (const Entry& entry : kEntries) {
            if (std::string_view(entry.name).starts_with("Sales"))
                check(entry, folder / entry.name, consequence);
        }
    } catch (const FolderLockRefused& refusal) {
        return refusal.what();
    }
    return std::nullopt;
}

std::optional<std::string> whyNotToRun(std::string_view path)
{
    const fs::path native = nativePath(path);
    struct stat status {};
    if (::stat(native.c_str(), &status) != 0)
        return std::nullopt;  // Nothing runs, and the shell says why.
    const std::string name = "Skript "_cp1250 + pathText(native);
    const std::string notRun = " Program ho preto nespustí."_cp1250;
    if (!S_ISREG(status.st_mode))
        return name + " nie je obyčajný súbor." + notRun;
    if (status.st_uid != ::geteuid())
        return name + " patrí účtu "_cp1250 + accountText(status.st_uid) + ", a nie účtu programu."_cp1250 + notRun +
               " Skontrolujte ho a dajte ho účtu programu (chown "_cp1250 + std::to_string(::geteuid()) + " " +
               pathText(native) + ")."_cp1250;
    std::error_code error;
    if (const auto writers = otherWriters(fs::canonical(native, error), status))
        return name + " môžu meniť "_cp1250 + *writers + " (práva "_cp1250 + modeText(status) + ")." + notRun +
               " Odoberte im to právo (chmod go-w "_cp1250 + pathText(native) + ") a skontrolujte jeho obsah."_cp1250;
    return std::nullopt;
}

}  // namespace nolta::platform
