#include "platform/folder_lock.h"

#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include "platform/code_page.h"
#include "platform/descriptor.h"
#include "support/ordinary_user.h"
#include "support/sandbox.h"

namespace nolta::platform {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

constexpr uid_t kOtherAccount = 65534;

bool othersCanOpen(const fs::path& file)
{
    const test::OrdinaryFileUser other;
    return static_cast<bool>(Descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC)));
}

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
        sandbox.write("target", "kept");
        each.plant(sandbox.folder());
        try {
            const FolderLock lock(sandbox.path(""));
            ADD_FAILURE() << "The lock was taken";
        } catch (const FolderLockRefused& refusal) {
            const std::string text = convertText(refusal.what(), CodePage::Cp1250, CodePage::Utf8);
            EXPECT_THAT(text, HasSubstr((sandbox.folder() / "rk3100.lock").native()));
            EXPECT_THAT(text, HasSubstr(each.why));
            EXPECT_THAT(text, HasSubstr("Odstráňte"));
        }
        EXPECT_EQ(sandbox.read("target"), "kept");
        EXPECT_FALSE(sandbox.exists("none"));
    }
}

TEST(FolderLock, AFolderWhereTheFileCannotBeMadeRefusesTheStart)
{
    const test::Sandbox sandbox;
    const test::OrdinaryFileUser other;  // The folder is root's, and not the other account's to write.
    EXPECT_THROW(FolderLock(sandbox.path("")), FolderLockRefused);
}

}  // namespace
}  // namespace nolta::platform
