/*
 * Checks how the command-line programs and scripts answer "--help" and an argument they do not
 * know. Runner starts each one through a small shell script in an empty working folder and brings
 * back its exit status and both output streams. The tests compare these with the expected usage
 * text, and for the programs they also look at the working folder to see that nothing was started.
 */
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/process.h"
#include "support/sandbox.h"
#include "support/source_tree.h"

namespace nolta::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

struct Outcome {
    int status;
    std::string output;
    std::string errors;
};

/// Runs programs with one argument, in a working folder of their own, and keeps what they print beside it.
class Runner {
public:
    // The folder has to exist before the script can change into it. The script's redirections are
    // resolved after that "cd", so "../output.txt" lands beside the working folder and does not
    // show up in files().
    Runner()
    {
        fs::create_directory(folder());
        sandbox_.write("run.sh", R"(cd "$1" && exec "$2" "$3" >../output.txt 2>../errors.txt)");
    }

    /// Empty but for what is put there.
    fs::path folder() const { return sandbox_.folder() / "work"; }

    Outcome run(const fs::path& program, const std::string& argument,
                std::map<std::string, std::string> environment = {}) const
    {
        // A program that starts in spite of the argument may serve until it is stopped.
        const int status = platform::runScript({.program = sandbox_.path("run.sh"),
                                                .arguments = {folder(), program, argument},
                                                .environment = std::move(environment)},
                                               60s);
        // The two files are overwritten by the next run, so their content is copied into the
        // outcome here.
        return {status, sandbox_.read("output.txt"), sandbox_.read("errors.txt")};
    }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        // Goes into subfolders but keeps the bare names, in no fixed order. The tests expect a
        // single entry, so the order does not matter to them.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder()))
            names.push_back(entry.path().filename());
        return names;
    }

private:
    Sandbox sandbox_;
};

// Help that was asked for goes to standard output with status 0. The same usage after a wrong
// argument goes to standard error with another status, and standard output stays empty, so a pipe
// would not take it for a result.
void expectUsageOnlyWhenAsked(const Runner& runner, const fs::path& program, const std::string& usage,
                              const std::string& unknownArgument = "--unknown")
{
    const Outcome help = runner.run(program, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.output, StartsWith(usage));
    EXPECT_THAT(help.errors, IsEmpty());

    const Outcome unknown = runner.run(program, unknownArgument);
    EXPECT_NE(unknown.status, 0);
    EXPECT_THAT(unknown.output, IsEmpty());
    EXPECT_THAT(unknown.errors, StartsWith(usage));
}

TEST(ToolArguments, HelpGivesTheUsageAndAnUnknownArgumentIsRefusedWithIt)
{
    for (const std::string tool : {"rk3100-console", "rk3100-sim", "rk3100-bench"}) {
        SCOPED_TRACE(tool);
        const Runner runner;
        fs::copy(builtFile(tool), runner.folder());  // The console works in the folder where it lies.
        expectUsageOnlyWhenAsked(runner, runner.folder() / tool, "Usage: " + tool);
        EXPECT_THAT(runner.files(), ElementsAre(tool)) << "Nothing was started";
    }
}

TEST(ToolArguments, TheTillAnswersHelpWithoutADisplayAndRefusesWhatQtLeaves)
{
    const Runner runner;
    fs::copy(builtFile("rk3100"), runner.folder());
    const fs::path program = runner.folder() / "rk3100";

    // Without a display Qt would end the program before it could answer.
    const Outcome help = runner.run(program, "--help", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}});
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.output, StartsWith("Usage: rk3100\n"));

    // With the first environment Qt can start, with the second it finds no display. The refusal
    // has to be the same in both: three arguments in two environments make six runs, each ending
    // with status 2.
    const std::map<std::string, std::string> displays[] = {{{"QT_QPA_PLATFORM", "offscreen"}},
                                                           {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}}};
    for (const auto& display : displays) {
        for (const std::string argument : {"--unknown", "-platform", "plain"}) {
            // A map is sorted by key, so the first value is that of DISPLAY where it is set: the
            // trace reads "offscreen --unknown" in one round and " --unknown" in the other.
            SCOPED_TRACE(display.begin()->second + " " + argument);
            const Outcome unknown = runner.run(program, argument, display);
            EXPECT_EQ(unknown.status, 2);
            EXPECT_THAT(unknown.output, IsEmpty());
            EXPECT_THAT(unknown.errors, HasSubstr("Usage: rk3100\n"));  // Qt may have warned first.
        }
    }
    EXPECT_THAT(runner.files(), ElementsAre("rk3100")) << "Nothing was started";
}

TEST(ToolArguments, TheScriptsToo)
{
    const struct {
        const char* path;
        const char* usage;
        const char* unknownArgument;
    } scripts[] = {
        {"run", "usage: ./run", "--unknown"},
        {"test", "usage: ./test", "unknown"},  // An option goes to ctest, and a word names the preset.
        {"scripts/format", "usage: scripts/format", "--unknown"},
        {"scripts/fuzz", "usage: scripts/fuzz", "unknown"},
        {"scripts/tidy", "usage: scripts/tidy", "--unknown"},
        {"scripts/install-packages", "usage: scripts/install-packages", "--unknown"},
    };
    for (const auto& [path, usage, unknownArgument] : scripts) {
        SCOPED_TRACE(path);
        // The temporary Runner lives until the call returns, so each script gets an empty folder
        // of its own.
        expectUsageOnlyWhenAsked(Runner(), sourceFile(path), usage, unknownArgument);
    }
}

}  // namespace
}  // namespace nolta::test
