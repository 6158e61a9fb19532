#include "platform/files.h"

#include <fstream>

#include <gmock/gmock.h>

#include "platform/code_page.h"
#include "support/file_size_limit.h"
#include "support/sandbox.h"
#include "support/source_tree.h"

namespace nolta::platform {
namespace {

namespace fs = std::filesystem;

TEST(Files, TheProgramFolderHoldsTheProgram)
{
    EXPECT_TRUE(fs::equivalent(nativePath(programFolder()) / "platform_tests", test::builtFile("platform_tests")));
}

TEST(Files, EveryNameIsReachable)
{
    EXPECT_EQ(nativePath("/tmp\\Účty/x"_cp1250), "/tmp/Účty/x");

    const test::Sandbox sandbox;
    for (const char* name : {"bloček", "чек", "back\\slash", "latin\xE8"})
        std::ofstream(sandbox.folder() / name) << name;
    std::vector<std::string> contents;
    for (const std::string& name : folderEntries(sandbox.path("")))
        contents.push_back(readFile(sandbox.path(name)).value_or("unreachable"));
    EXPECT_THAT(contents, testing::UnorderedElementsAre("bloček", "чек", "back\\slash", "latin\xE8"));
}

TEST(Files, AReplacementThatFailsLeavesOnlyTheOldFile)
{
    const test::Sandbox sandbox;
    sandbox.write("file", "old");
    {
        const test::FileSizeLimit limit(100);
        EXPECT_TRUE(replaceFile(sandbox.path("file"), std::string(200, 'x')));
    }
    EXPECT_EQ(sandbox.read("file"), "old");
    EXPECT_THAT(folderEntries(sandbox.path("")), testing::ElementsAre("file"));
}

TEST(Files, AReplacedFileKeepsItsPermissions)
{
    const test::Sandbox sandbox;
    sandbox.write("file", "old");
    fs::permissions(sandbox.folder() / "file", fs::perms(0640));
    EXPECT_FALSE(replaceFile(sandbox.path("file"), "new", Access::OwnerOnly));
    EXPECT_EQ(sandbox.read("file"), "new");
    EXPECT_EQ(fs::status(sandbox.folder() / "file").permissions(), fs::perms(0640));
}

}  // namespace
}  // namespace nolta::platform
