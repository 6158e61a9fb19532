/*
 * Tests the two things a program claims when it starts: its folder, through the lock file
 * rk3100.lock, and its title within the user's session. Session changes XDG_RUNTIME_DIR to stand
 * for another login, and the sandbox supplies the program folder. A claim lasts as long as its
 * SingleInstance, so scopes and temporaries decide what is held at each check.
 */
#include "ui/single_instance.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gmock/gmock.h>

#include "platform/files.h"
#include "platform/main_thread.h"
#include "support/recorders.h"
#include "support/sandbox.h"

namespace nolta::test {
namespace {

namespace fs = std::filesystem;
using qm3100::ui::SingleInstance;

/// A session of the program's user, told by its runtime folder; none when there is none.
class Session {
public:
    explicit Session(std::optional<fs::path> runtime)
    {
        // Copied into a string at once, since a later setenv or unsetenv may invalidate the
        // pointer that getenv returned.
        if (const char* before = std::getenv("XDG_RUNTIME_DIR"))
            before_ = before;
        if (!runtime)
            ::unsetenv("XDG_RUNTIME_DIR");
        else if (fs::create_directory(*runtime))
            fs::permissions(*runtime, fs::perms::owner_all);
        if (runtime)
            ::setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
    }
    // Puts back what the constructor found, so nested sessions unwind correctly as long as they
    // end in reverse order.
    ~Session() { before_ ? ::setenv("XDG_RUNTIME_DIR", before_->c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR"); }
    // A copy would restore the variable a second time, at a moment of its own.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    std::optional<std::string> before_;
};

class Instances : public testing::Test {
protected:
    Sandbox sandbox;
    RecordingLog log;
    const std::string title = "PX3100W";
};

TEST_F(Instances, OneProgramWorksInAFolderWhicheverSessionStartsIt)
{
    {
        const Session first(sandbox.folder() / "first");
        SingleInstance running;
        ASSERT_TRUE(running.claim(title));

        for (const std::optional<fs::path>& runtime :
             {std::optional(sandbox.folder() / "second"), std::optional<fs::path>()}) {
            SCOPED_TRACE(runtime.value_or("no runtime folder"));
            const Session second(runtime);
            SingleInstance other;
            EXPECT_FALSE(other.claim(title));
            EXPECT_FALSE(other.claim("another title")) << "The folder is claimed, whatever the title";
        }
    }
    const Session later(sandbox.folder() / "later");
    EXPECT_TRUE(SingleInstance().claim(title)) << "The claim ends with its program, and its file claims nothing";
    EXPECT_TRUE(log.entries.all().empty());
}

TEST_F(Instances, AUserRunsOneProgramUnderEachTitle)
{
    const Session session(sandbox.folder() / "run");
    SingleInstance running;
    ASSERT_TRUE(running.claim(title));

    const fs::path otherFolder = sandbox.folder() / "other till";
    fs::create_directory(otherFolder);
    // In another folder the folder's lock is free, so only the title can cause the refusal below.
    platform::setProgramFolder(platform::pathText(otherFolder));
    EXPECT_FALSE(SingleInstance().claim(title));
    // The temporary gives its claim up at the end of the statement.
    EXPECT_TRUE(SingleInstance().claim("another title"));
    // The program folder is global to the process, so it is put back for whatever runs next.
    platform::setProgramFolder(platform::pathText(sandbox.folder()));
}

TEST_F(Instances, OnlyAProgramOfTheSameSessionCanBeAskedToShowItsWindow)
{
    platform::PlainMainThread mainThread;
    const Session first(sandbox.folder() / "first");
    bool isRestored = false;
    SingleInstance running;
    running.onRestore = [&] { isRestored = true; };
    ASSERT_TRUE(running.claim(title));
    EXPECT_TRUE(SingleInstance::askToRestore(title));
    mainThread.runUntil([&] { return isRestored; });
    EXPECT_FALSE(SingleInstance::askToRestore("another title"));

    // The running instance still lives and holds its title here, so the refusal comes from the
    // change of session alone.
    const Session second(sandbox.folder() / "second");
    EXPECT_FALSE(SingleInstance::askToRestore(title));
}

TEST_F(Instances, WithoutTheLockNoProgramServesTheFolder)
{
    const Session session(sandbox.folder() / "run");
    sandbox.write("target", "kept");
    // The lock's path leads to another file. The claim must fail, and must not write through the
    // link, which the unchanged content shows.
    fs::create_symlink(sandbox.folder() / "target", sandbox.folder() / "rk3100.lock");
    SingleInstance first;
    EXPECT_THROW(first.claim(title), platform::FolderLockRefused) << "Two tills could serve the folder";
    EXPECT_EQ(sandbox.read("target"), "kept");
    fs::remove(sandbox.folder() / "rk3100.lock");
    // The same object can claim after its failure, so the exception leaves no half-made claim
    // behind.
    EXPECT_TRUE(first.claim(title));
}

}  // namespace
}  // namespace nolta::test
