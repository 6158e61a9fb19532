#include "output/scripts.h"

#include <gmock/gmock.h>

#include "platform/files.h"
#include "platform/process.h"
#include "support/sandbox.h"

namespace nolta::qm3100::dal {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

struct Scripts : testing::Test {
    Scripts() { writeMissingScripts(); }

    /// Runs a script, with the sandbox first on PATH, and keeps what it says in the file "said".
    int run(const std::string& script, std::vector<std::string> arguments, const std::string& input = "")
    {
        sandbox.write("run", R"(PATH=$PWD:$PATH; sh "$@" >said)");
        arguments.insert(arguments.begin(), platform::nativePath(script));
        return platform::runScript(
            {.program = "run", .arguments = arguments, .workingFolder = sandbox.path(""), .input = input});
    }

    /// A program that says its arguments, and fails.
    void install(const std::string& name)
    {
        sandbox.write(name, "#!/bin/sh\nprintf '[%s]' \"$@\"; echo; exit 9");
        permissions(sandbox.folder() / name, std::filesystem::perms::owner_all);
    }

    test::Sandbox sandbox;
};

TEST_F(Scripts, OnlyMissingOnesAreWritten)
{
    sandbox.write("sendEmail.bat", "");
    remove_all(sandbox.folder() / "CHDU3100_FW");
    writeMissingScripts();

    EXPECT_EQ(sandbox.read("sendEmail.bat"), "");
    EXPECT_TRUE(sandbox.exists("CHDU3100_FW/CHDU3100_FWUPD.bat"));
    EXPECT_TRUE(sandbox.exists("mail"));
}

TEST_F(Scripts, EmailAppendsEachResultAndKeepsThePasswordOffTheCommandLine)
{
    install("curl");
    EXPECT_NE(run(emailScript(), {"host", "587", "a@x.sk", "b@x.sk", "name", "-"}), 0);
    EXPECT_NE(run(emailScript(), {"host", "587", "a@x.sk", "b@x.sk\r\nDATA", "name", "-", "file"}), 0);
    EXPECT_EQ(sandbox.read("said"), "");

    EXPECT_EQ(run(emailScript(), {"host", "587", "no address", "b@x.sk", "name@x.sk", "-", "file"}, "heslo\n"), 9);
    EXPECT_THAT(sandbox.read("said"), AllOf(HasSubstr("[Subject: eKASA PX3100WIN doklad:]"),
                                            HasSubstr("[--mail-from][name@x.sk]"), Not(HasSubstr("heslo"))));
    EXPECT_EQ(sandbox.read("mail/email.sts"), "-101 \r\n-102 \r\n9 \r\n");
}

TEST_F(Scripts, FirmwareIsBurntOnlyWithTheUpdaterAndTheFile)
{
    const auto update = [&] { return run(firmwareScript(), {"/dev/ttyS0", "115200", "new fw/v 2.vsfw"}); };
    EXPECT_NE(update(), 0);
    EXPECT_THAT(sandbox.read("said"), HasSubstr("Program CHDU3100_fwupd.exe neexistuje\nUkoncujem napalovanie\n"));

    install("CHDU3100_FW/CHDU3100_fwupd.exe");
    EXPECT_NE(update(), 0);
    EXPECT_THAT(sandbox.read("said"),
                AllOf(HasSubstr("Subor neexistuje, prerusujem napalovanie"), Not(HasSubstr("["))));

    sandbox.write("new fw/v 2.vsfw", "");
    EXPECT_EQ(update(), 9);
    EXPECT_THAT(
        sandbox.read("said"),
        AllOf(HasSubstr(" - adresar = new fw\n - flash subor = v 2.vsfw\n"),
              HasSubstr("[--chdu-port][/dev/ttyS0][--chdu-baud-rate][115200][unit-sfw-upgrade][new fw/v 2.vsfw]\n"),
              HasSubstr("[--chdu-port][/dev/ttyS0][--chdu-baud-rate][115200][unit-status]\n")));
}

}  // namespace
}  // namespace nolta::qm3100::dal
