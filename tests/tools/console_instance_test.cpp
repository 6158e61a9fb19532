/*
 * Starts real consoles through shell scripts to see when one may serve a folder and when it must
 * stand back. Each script writes the output and exit status into files of the sandbox, and the
 * test reads them once the script has ended. A script waits for the line about the printer before
 * it goes on, because that line shows the first console to be up. The time limits stop a script
 * whose console never gets that far.
 */
#include <filesystem>
#include <string>

#include <gmock/gmock.h>

#include "platform/process.h"
#include "support/sandbox.h"
#include "support/source_tree.h"

namespace nolta::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/// Starts a console in the folder from the first session, and once it is running, a second from the other one. The
/// first has no printer configured, so it waits for one until it is stopped.
constexpr char kTwoConsoles[] = R"(
rm -f first.txt second.txt status.txt
XDG_RUNTIME_DIR=$1 ./rk3100-console >first.txt 2>/dev/null &
until grep -qs 'waiting for the printer' first.txt; do sleep 0.01; done
XDG_RUNTIME_DIR=$2 ./rk3100-console >second.txt 2>/dev/null
echo $? >status.txt
kill $!
wait
)";

TEST(ConsoleInstances, ASecondOneInTheFolderStandsBackWhicheverSessionStartsIt)
{
    const Sandbox sandbox;
    fs::copy(builtFile("rk3100-console"), sandbox.folder());
    sandbox.write("two consoles.sh", kTwoConsoles);
    for (const char* session : {"first", "second"}) {
        fs::create_directory(sandbox.folder() / session);
        // The XDG specification asks for a runtime folder that its owner alone can access.
        fs::permissions(sandbox.folder() / session, fs::perms::owner_all);
    }

    // An empty runtime folder is none.
    for (const std::string secondSession : {sandbox.folder() / "second", fs::path()}) {
        SCOPED_TRACE(secondSession);
        // The script's own status says nothing about the second console, whose status goes to
        // status.txt. The files of the previous round are removed first, or the wait would find
        // the old line in first.txt and start the second console too early.
        platform::runScript({.program = sandbox.path("two consoles.sh"),
                             .arguments = {sandbox.folder() / "first", secondSession},
                             .workingFolder = sandbox.path("")},
                            30s);
        EXPECT_EQ(sandbox.read("status.txt"), "1\n");
        // Compares the whole output: the notice is all that the second console may print there.
        EXPECT_EQ(sandbox.read("second.txt"), "notice: Aplikácia je už spustená\n");
    }
}

/// A console in each of two folders of the account, under the same names: the second would share the first's channel.
constexpr char kTwoFolders[] = R"(
XDG_RUNTIME_DIR=$1 ./first/rk3100-console >first.txt 2>/dev/null &
until grep -qs 'waiting for the printer' first.txt; do sleep 0.01; done
XDG_RUNTIME_DIR=$1 ./second/rk3100-console >second.txt 2>/dev/null
echo $? >status.txt
kill $!
wait
)";

// Here the folders differ, so a lock in the folder cannot tell the two apart; what they share is
// the runtime folder and with it the socket. The second must name that socket and end with status
// 1, without ever reporting that it is ready.
TEST(ConsoleInstances, ASecondTillOnTheSameMessageChannelSaysWhyAndDoesNotServe)
{
    const Sandbox sandbox;
    sandbox.write("two folders.sh", kTwoFolders);
    for (const char* till : {"first", "second"}) {
        fs::create_directory(sandbox.folder() / till);
        fs::copy(builtFile("rk3100-console"), sandbox.folder() / till);
    }
    const fs::path runtime = sandbox.folder() / "run";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);

    platform::runScript(
        {.program = sandbox.path("two folders.sh"), .arguments = {runtime}, .workingFolder = sandbox.path("")}, 30s);
    EXPECT_EQ(sandbox.read("status.txt"), "1\n");
    EXPECT_THAT(sandbox.read("second.txt"),
                testing::AllOf(testing::HasSubstr("error -1004: Nepodarilo sa zaregistrovať aplikáciu: kanál " +
                                                  (runtime / "rk3100/RK3100W.sock").native() +
                                                  " už drží iný spustený program tohto účtu"),
                               testing::Not(testing::HasSubstr("ready"))));
}

/// Two runs, one after the other, with a file mode mask that would let every account write what is made.
constexpr char kTwoRunsOpenToAll[] = R"(
umask 000
for run in 1 2; do
    ./rk3100-console >out$run.txt 2>err$run.txt </dev/null &
    until grep -qs 'waiting for the printer' out$run.txt || ! kill -0 $! 2>/dev/null; do sleep 0.01; done
    kill $! 2>/dev/null
    wait $!
done
)";

// The first run leaves its files behind under a mask of 000, and the second then starts among
// them. If the program made them with the mode the mask allows, it would find them writable for
// all and refuse. The script's wait also ends when the console is gone, so a refusal shows up in
// err2.txt and does not use up the time limit.
TEST(ConsoleInstances, WhatARunMakesInTheFolderNeverKeepsTheNextFromServing)
{
    const Sandbox sandbox;
    fs::copy(builtFile("rk3100-console"), sandbox.folder());
    sandbox.write("runs.sh", kTwoRunsOpenToAll);
    platform::runScript({.program = sandbox.path("runs.sh"), .workingFolder = sandbox.path("")}, 60s);
    // Without these files the second run would prove nothing, so the test first makes sure that
    // they were made.
    for (const char* made : {"sendEmail.bat", "CHDU3100_FW", "CHDU3100_FW/CHDU3100_FWUPD.bat", "mail"})
        EXPECT_TRUE(sandbox.exists(made)) << made;
    EXPECT_THAT(sandbox.read("err2.txt"), testing::Not(testing::HasSubstr("nespustí")));
    EXPECT_THAT(sandbox.read("out2.txt"), testing::HasSubstr("waiting for the printer"));
}

TEST(ConsoleInstances, WithoutTheFolderLockItDoesNotServe)
{
    const Sandbox sandbox;
    fs::copy(builtFile("rk3100-console"), sandbox.folder());
    sandbox.write("console.sh", "./rk3100-console >out.txt 2>err.txt </dev/null\necho $? >status.txt\n");
    // A folder of that name cannot be opened as the lock file. No other console runs here, so the
    // refusal can only come from the lock itself, and the message has to say what is in the way.
    fs::create_directory(sandbox.folder() / "rk3100.lock");

    platform::runScript({.program = sandbox.path("console.sh"), .workingFolder = sandbox.path("")}, 30s);
    EXPECT_EQ(sandbox.read("status.txt"), "1\n");
    EXPECT_EQ(sandbox.read("out.txt"), "");
    EXPECT_THAT(sandbox.read("err.txt"),
                testing::AllOf(testing::HasSubstr((sandbox.folder() / "rk3100.lock").native() + " je priečinok"),
                               testing::HasSubstr("spustite program znova")));
}

}  // namespace
}  // namespace nolta::test
