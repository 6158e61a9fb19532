/*
 * Spoils a program folder in one of several ways and checks that both the console and the desktop
 * program refuse to serve it. Each case sets up its own fault, and the start script then runs the
 * program until it has refused or ended. The exit status, the message and, where asked for, an
 * unchanged list of files are compared afterwards. The script keeps its results outside the
 * program folder, so they do not count as changes.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <unistd.h>

#include "platform/process.h"
#include "support/sandbox.h"
#include "support/source_tree.h"

namespace nolta::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;

/// Starts the program in its folder, $1, and keeps what it says and its exit status in $2. The desktop shows its
/// refusal in a box, which a request to end closes once the refusal is on stderr too.
constexpr char kStart[] = R"(
cd "$1" && "./$3" >"$2/out.txt" 2>"$2/err.txt" </dev/null &
until grep -qs 'nespustí' "$2/err.txt" || ! kill -0 $! 2>/dev/null; do sleep 0.01; done
kill -TERM $! 2>/dev/null
wait $!
echo $? >"$2/status.txt"
)";

// Directory iteration has no fixed order, so the names are sorted to make two lists comparable.
// What lies in subfolders is not listed.
std::vector<std::string> entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
}

TEST(RefusedStart, NeitherProgramServesAFolderThatItCannotKeepAndBothEndWithStatusOne)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& till)> spoil;
        const char* said;
        bool writesNothing;  ///< The folder is not the program's own, so not even the log is written there.
    };
    const Case cases[] = {
        {"a folder in place of the lock", [](const fs::path& till) { fs::create_directory(till / "rk3100.lock"); },
         "rk3100.lock je priečinok", false},
        {"a folder that all may write",
         [](const fs::path& till) {
             fs::permissions(till, fs::perms(0777));
             // The temporary stream is closed at the end of the statement, so the text is on disk
             // before the program starts.
             std::ofstream(till / "config.ini") << "[PRINTER]\ntyp";  // Cut off, which would be logged.
         },
         "till môžu zapisovať všetky účty (práva 0777)", true},
        {"settings that all may write",
         [](const fs::path& till) {
             std::ofstream(till / "config.ini") << "[PRINTER]\ntype=1\n";
             // The mode is set outright, whatever mask the test runs under: 0666 gives write
             // access to all.
             fs::permissions(till / "config.ini", fs::perms(0666));
         },
         "config.ini môžu meniť všetky účty (práva 0666)", true},
        {"a start script of another account",
         [](const fs::path& till) {
             std::ofstream(till / "startApp.bat") << "touch ran\n";
             // With mode 0600 nobody but the owner can write the file, which leaves the owner as
             // the one reason to refuse.
             fs::permissions(till / "startApp.bat", fs::perms(0600));
             // Giving a file to another account takes root's privileges, so this case needs a test
             // that runs as root. The expected message holds both the number 65534 and the account
             // name that the system has for it.
             ASSERT_EQ(::chown((till / "startApp.bat").c_str(), 65534, 65534), 0);
         },
         "startApp.bat patrí účtu nobody (uid 65534)", true},
        {"authorities for TLS of another account",
         [](const fs::path& till) {
             std::ofstream(till / "config.ini") << "[GENERAL]\ncaFile=ca.pem\n";
             // Keeps the settings file itself acceptable, so that the start gets as far as the
             // authorities it names.
             fs::permissions(till / "config.ini", fs::perms(0600));
             std::ofstream(till / "ca.pem") << "-----BEGIN CERTIFICATE-----\n";
             ASSERT_EQ(::chown((till / "ca.pem").c_str(), 65534, 65534), 0);
         },
         "ca.pem patrí účtu nobody (uid 65534)", false},
        {"a link in place of the sales",
         [](const fs::path& till) {
             fs::create_directory(till / "books");
             // The target is a real folder beside the link, so the link is not a dangling one.
             fs::create_directory_symlink(till / "books", till / "Sales");
         },
         "Sales je symbolický odkaz", true},
    };
    for (const std::string program : {"rk3100-console", "rk3100"}) {
        for (const Case& each : cases) {
            SCOPED_TRACE(program + ", " + each.what);
            // Every combination starts from a new folder: six cases for two programs make twelve
            // runs.
            const Sandbox sandbox;
            sandbox.write("start.sh", kStart);
            const fs::path till = sandbox.folder() / "till";
            fs::create_directory(till);
            fs::copy(builtFile(program), till);
            each.spoil(till);
            // Taken after the folder is spoilt, so the comparison below sees only what the program
            // adds or removes.
            const std::vector<std::string> before = entries(till);

            platform::runScript({.program = sandbox.path("start.sh"),
                                 .arguments = {till, sandbox.folder(), program},
                                 .environment = {{"QT_QPA_PLATFORM", "offscreen"}}},
                                60s);
            EXPECT_EQ(sandbox.read("status.txt"), "1\n");
            EXPECT_EQ(sandbox.read("out.txt"), "");
            EXPECT_THAT(sandbox.read("err.txt"), HasSubstr(each.said));
            if (each.writesNothing) {
                EXPECT_EQ(entries(till), before);
            }
        }
    }
}

}  // namespace
}  // namespace nolta::test
