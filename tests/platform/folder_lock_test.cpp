/*
 * Takes the lock on sandbox folders prepared in various ways and checks when that succeeds, which
 * mode the lock file gets and what a refusal says. Table rows plant an obstacle or change an owner
 * or mode, then try the lock and compare the message, converted to UTF-8, with the path, cause and
 * remedy expected. A refusal also carries a flag that tells a bad folder from a bad lock file, and
 * the tests check both values. Some tests switch the process to another account for a while, so
 * they have to start as root.
 */
#include "platform/folder_lock.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <tuple>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include "platform/code_page.h"
#include "platform/descriptor.h"
#include "platform/files.h"
#include "support/ordinary_user.h"
#include "support/sandbox.h"

namespace nolta::platform {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

constexpr uid_t kOtherAccount = 65534;

bool othersCanOpen(const fs::path& file)
{
    // Has to be a named object: an unnamed temporary would be gone before the open below, which
    // would then run with the test's own rights.
    const test::OrdinaryFileUser other;
    return static_cast<bool>(Descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC)));
}

// The inner block ends the first lock before the second is taken. The file outlives its lock, as
// the change of permissions between them needs it to exist. The second lock must narrow the 0644
// it finds to 0600.
TEST(FolderLock, OnlyItsOwnerCanOpenTheFile)
{
    const test::Sandbox sandbox;
    const fs::path file = sandbox.folder() / "rk3100.lock";
    {
        const FolderLock lock(sandbox.path(""));
        EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));
        EXPECT_FALSE(othersCanOpen(file));
    }
    fs::permissions(file, fs::perms(0644));  // As an earlier version left it.
    const FolderLock lock(sandbox.path(""));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));
}

// Each row puts something at the lock file's name that must not be used as the lock. Besides the
// text, the test checks that the attempt had no effect on what the name leads to.
TEST(FolderLock, AStartThatCannotTakeItIsToldWhichFileWhyAndWhatToDo)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> plant;
        const char* why;
    };
    const Case cases[] = {
        {"link", [](const fs::path& folder) { fs::create_symlink(folder / "target", folder / "rk3100.lock"); },
         "je symbolický odkaz"},
        {"dangling link", [](const fs::path& folder) { fs::create_symlink(folder / "none", folder / "rk3100.lock"); },
         "je symbolický odkaz"},
        {"folder", [](const fs::path& folder) { fs::create_directory(folder / "rk3100.lock"); }, "je priečinok"},
        {"file of a second name",
         [](const fs::path& folder) {
             // The file is the test's own with mode 0600, so its second name, a link count of 2,
             // is the only cause.
             Descriptor(::open((folder / "rk3100.lock").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
             fs::create_hard_link(folder / "rk3100.lock", folder / "target.lock");
         },
         "má aj iný názov (pevný odkaz; názvov má 2)"},
        {"another account's file",
         [](const fs::path& folder) {
             Descriptor(::open((folder / "rk3100.lock").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
             ASSERT_EQ(::chown((folder / "rk3100.lock").c_str(), kOtherAccount, kOtherAccount), 0);
         },
         "patrí inému účtu"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const test::Sandbox sandbox;
        // The target of the first row's link. If the link were followed and the file truncated or
        // written, this content would change.
        sandbox.write("target", "kept");
        each.plant(sandbox.folder());
        try {
            const FolderLock lock(sandbox.path(""));
            // Not fatal, so the checks on target and none below still run when the lock was
            // wrongly taken.
            ADD_FAILURE() << "The lock was taken";
        } catch (const FolderLockRefused& refusal) {
            const std::string text = convertText(refusal.what(), CodePage::Cp1250, CodePage::Utf8);
            EXPECT_THAT(text, HasSubstr((sandbox.folder() / "rk3100.lock").native()));
            EXPECT_THAT(text, HasSubstr(each.why));
            EXPECT_THAT(text, HasSubstr("Odstráňte"));
        }
        EXPECT_EQ(sandbox.read("target"), "kept");
        // In the row with the dangling link, a creating open that followed it would make this
        // file.
        EXPECT_FALSE(sandbox.exists("none"));
    }
}

/// While it lives, the process runs under the other account, as a till started by that account would. Only root can
/// take another account, and come back.
class OtherAccount {
public:
    OtherAccount()
    {
        // The group goes first, because once the effective user is no longer root the right to
        // change the group is gone. Only the effective ids change; the real ones stay root's and
        // allow the way back.
        if (::setegid(kOtherAccount) != 0 || ::seteuid(kOtherAccount) != 0)
            throw std::runtime_error("Cannot take another account");
    }
    ~OtherAccount()
    {
        // The reverse order, for the same reason: root's user id has to be back before the group
        // can be set.
        std::ignore = ::seteuid(0);
        std::ignore = ::setegid(0);
    }
    // A copy would go back to root at its own end, while the first object still counts on the
    // other account.
    OtherAccount(const OtherAccount&) = delete;
    OtherAccount& operator=(const OtherAccount&) = delete;
};

// Tries the lock and lets it go at once. An empty text means that it was taken, and the flag then
// stays as the caller set it, so callers start it with the opposite of the value they expect.
std::string refusalOf(const fs::path& folder, bool& refusesFolder)
{
    try {
        const FolderLock lock(pathText(folder));
    } catch (const FolderLockRefused& refusal) {
        refusesFolder = refusal.refusesFolder();
        return convertText(refusal.what(), CodePage::Cp1250, CodePage::Utf8);
    }
    return "";
}

// Looks at the program folder and at the one above it, since whoever may write the upper one could
// put another folder in place of the program's.
TEST(FolderLock, IsNotTakenInAFolderThatAnotherAccountMayChange)
{
    // The program's folder "till" lies in "way", in a folder of the test's own.
    struct Case {
        const char* what;
        std::function<void(const fs::path& way, const fs::path& till)> change;
        const char* refused;  ///< The folder that the refusal names, or none where the lock is taken.
        const char* why;
        const char* mend;
    };
    const auto setMode = [](const fs::path& folder, mode_t mode) { ASSERT_EQ(::chmod(folder.c_str(), mode), 0); };
    const auto setOwner = [](const fs::path& folder, uid_t owner, gid_t group) {
        ASSERT_EQ(::chown(folder.c_str(), owner, group), 0);
    };
    // The sticky bit counts differently on the two levels. On "way" it keeps others from renaming
    // or removing "till", so 01777 is accepted there. On "till" others could still add files of
    // their own, so 01777 is refused.
    const Case cases[] = {
        {"written by all", [&](auto&, auto& till) { setMode(till, 0777); }, "till", "všetky účty (práva 0777)",
         "chmod go-w "},
        {"written by all, sticky", [&](auto&, auto& till) { setMode(till, 01777); }, "till", "(práva 1777)",
         "chmod go-w "},
        {"written by another group",
         [&](auto&, auto& till) {
             // Root stays the owner and others get no rights, so the group's right to write is the
             // only cause.
             setOwner(till, 0, kOtherAccount);
             setMode(till, 0770);
         },
         "till", "skupiny nogroup (práva 0770)", "vlastného priečinka"},
        {"another account's", [&](auto&, auto& till) { setOwner(till, kOtherAccount, 0); }, "till",
         "patrí účtu nobody (uid 65534)", "chown -R"},
        {"in a folder written by all", [&](auto& way, auto&) { setMode(way, 0777); }, "way",
         "(práva 0777), a tak priečinok programu nahradiť svojím", "chmod +t "},
        {"in another account's folder", [&](auto& way, auto&) { setOwner(way, kOtherAccount, 0); }, "way",
         "patrí účtu nobody (uid 65534)", "Presuňte"},
        {"written by its owner's own group", [&](auto&, auto& till) { setMode(till, 0775); }, nullptr},
        {"in a sticky folder written by all", [&](auto& way, auto&) { setMode(way, 01777); }, nullptr},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const test::Sandbox sandbox;
        const fs::path way = sandbox.folder() / "way";
        const fs::path till = way / "till";
        fs::create_directories(till);
        each.change(way, till);

        bool refusesFolder = false;
        const std::string text = refusalOf(till, refusesFolder);
        // The rows that are served leave `why` and `mend` null, so they must not go on to the
        // HasSubstr checks.
        if (!each.refused) {
            EXPECT_EQ(text, "");
            continue;
        }
        const fs::path refused = sandbox.folder() / (std::string_view(each.refused) == "way" ? "way" : "way/till");
        EXPECT_THAT(text, HasSubstr(refused.native()));
        EXPECT_THAT(text, HasSubstr(each.why));
        EXPECT_THAT(text, HasSubstr(each.mend));
        EXPECT_TRUE(refusesFolder);
        // The lock file itself would count as content, so this shows that the folder is judged
        // before the file is made.
        EXPECT_TRUE(fs::is_empty(till)) << "Nothing may be written in a folder that is not the program's own";
    }
}

// The lock is tried as the other account, in a folder that account owns, so the obstacle is the
// file or a missing right and never a foreign folder.
TEST(FolderLock, AFileThatItsAccountCannotOpenIsNamedWithItsOwnerOrMode)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& till)> plant;
        const char* why;
        const char* mend;
    };
    // Creates the file as root and then sets owner and mode. The explicit chmod makes the mode
    // independent of the umask.
    const auto lockFile = [](const fs::path& till, uid_t owner, mode_t mode) {
        Descriptor(::open((till / "rk3100.lock").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, mode));
        ASSERT_EQ(::chown((till / "rk3100.lock").c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod((till / "rk3100.lock").c_str(), mode), 0);
    };
    const Case cases[] = {
        {"root's", [&](auto& till) { lockFile(till, 0, 0600); }, "patrí inému účtu, root (uid 0), a nie účtu nobody",
         "Odstráňte"},
        {"its own without rights", [&](auto& till) { lockFile(till, kOtherAccount, 0); }, "má práva 0000",
         "chmod 600 "},
        {"none in a folder without the right to write", [](auto& till) { ASSERT_EQ(::chmod(till.c_str(), 0500), 0); },
         "sa nedá vytvoriť", "chmod u+w "},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const test::Sandbox sandbox;
        const fs::path till = sandbox.folder() / "till";
        fs::create_directory(till);
        ASSERT_EQ(::chown(till.c_str(), kOtherAccount, kOtherAccount), 0);
        // The other account has to pass through the sandbox folder to reach "till"; without this
        // it could fail earlier, for a cause no row expects.
        fs::permissions(sandbox.folder(), fs::perms(0755));
        each.plant(till);

        bool refusesFolder = true;
        std::string text;
        {
            // The block keeps the switch to the one call. The row was planted as root before it,
            // and the checks and the sandbox's end run as root after it.
            const OtherAccount other;
            text = refusalOf(till, refusesFolder);
        }
        EXPECT_THAT(text, HasSubstr((till / "rk3100.lock").native()));
        EXPECT_THAT(text, HasSubstr(each.why));
        EXPECT_THAT(text, HasSubstr(each.mend));
        EXPECT_THAT(text, testing::Not(HasSubstr("Spustite program pod účtom")));
        // Started as true, so this proves that the refusal set it. Here only the lock file is at
        // fault and not the folder.
        EXPECT_FALSE(refusesFolder);
    }
}

TEST(FolderLock, AFolderWhereTheFileCannotBeMadeRefusesTheStart)
{
    const test::Sandbox sandbox;
    // Declared after the sandbox and so destroyed before it, which gives the original account back
    // before the sandbox ends.
    const test::OrdinaryFileUser other;  // The folder is root's, and not the other account's to write.
    EXPECT_THROW(FolderLock(sandbox.path("")), FolderLockRefused);
}

}  // namespace
}  // namespace nolta::platform
