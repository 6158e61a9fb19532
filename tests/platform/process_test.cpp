/*
 * Starts real shell scripts and programs in a sandbox folder and judges them by exit status and by
 * the files they leave. `runScript` waits for the end, while `startDetached` returns an error code
 * that is empty when the start succeeded.
 */
#include "platform/process.h"

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <gmock/gmock.h>

#include "platform/descriptor.h"
#include "platform/files.h"
#include "support/sandbox.h"

namespace nolta::platform {
namespace {

using namespace std::chrono_literals;

struct Process : testing::Test {
    Command script(std::string_view text) const
    {
        sandbox.write("a script", text);
        return {.program = sandbox.path("a script"), .workingFolder = pathText(sandbox.folder())};
    }

    test::Sandbox sandbox;
};

TEST_F(Process, AScriptGetsItsArgumentsInputAndVariablesUntouched)
{
    // `printf` reuses its format for each argument, so four arguments, HOME and the input give six
    // bracketed fields.
    Command command = script(R"sh(printf '[%s]' "$@" "$HOME" "$(cat)" >out; exit 7)sh");
    // A space, an empty text, shell syntax and a final backslash would each be altered if the
    // arguments were pasted into a command line.
    command.arguments = {"two words", "", "$(touch x); *", "č\\"};
    command.environment = {{"HOME", "else where"}};
    command.input = "secret";

    EXPECT_EQ(runScript(command, 10min), 7);
    EXPECT_EQ(sandbox.read("out"), "[two words][][$(touch x); *][č\\][else where][secret]");
}

TEST_F(Process, AChildInheritsNoOpenFile)
{
    // Opened without O_CLOEXEC, so it would normally pass to the child. The script exits with 0
    // only if that number does not lead to /dev/null there.
    const Descriptor inheritable(::open("/dev/null", O_RDONLY));
    Command command = script(R"sh([ "$(readlink /proc/$$/fd/$1)" != /dev/null ])sh");
    command.arguments = {std::to_string(inheritable.get())};
    EXPECT_EQ(runScript(command), 0);
}

TEST_F(Process, AScriptThatOutlastsItsLimitIsKilled)
{
    // A death by signal is reported as a shell does it: 128 + 9 = 137.
    EXPECT_EQ(runScript(script("sleep 3600"), 20ms), 128 + SIGKILL);
}

TEST_F(Process, ADetachedProgramIsNotWaitedFor)
{
    // The child waits for "go", which is written after `startDetached` returns, so a call that
    // waited for the child would hang. `$0` is "done", the argument after the commands.
    const std::string commands = "until [ -e go ]; do sleep 0.01; done; touch \"$0\"";
    ASSERT_FALSE(startDetached({.program = findProgram("sh").value(),
                                .arguments = {"-c", commands, "done"},
                                .workingFolder = pathText(sandbox.folder())}));
    sandbox.write("go", "");
    // Gives up after about a minute, 6000 tries of 10 ms.
    for (int tries = 0; tries < 6000 && !sandbox.exists("done"); ++tries)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(sandbox.exists("done"));
}

TEST_F(Process, EveryFailureToStartIsReported)
{
    EXPECT_EQ(startDetached({.program = sandbox.path("missing")}), std::errc::no_such_file_or_directory);
    EXPECT_EQ(startDetached({.program = "/bin/sh", .workingFolder = sandbox.path("missing")}),
              std::errc::no_such_file_or_directory);

    const Command notAProgram = script("just text");
    EXPECT_EQ(startDetached(notAProgram), std::errc::permission_denied);
    // With the permission granted, the start gets as far as the contents, which are neither a
    // binary nor begin with "#!".
    permissions(nativePath(notAProgram.program), std::filesystem::perms::owner_all);
    EXPECT_EQ(startDetached(notAProgram), std::errc::executable_format_error);

    EXPECT_EQ(findProgram("no-such-program"), std::nullopt);
    EXPECT_EQ(findProgram("."), std::nullopt);
}

}  // namespace
}  // namespace nolta::platform
