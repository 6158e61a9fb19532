/*
 * Checks how paths are split into folder and name, and how folders are listed and created.
 * Relative names are resolved against the program's folder, which is the sandbox here.
 */
#include "foundation/paths.h"

#include <gmock/gmock.h>

#include "support/sandbox.h"

namespace nolta {
namespace {

TEST(Paths, SplitAtEitherSeparator)
{
    const test::Sandbox sandbox;
    // The last slash or backslash divides the path, and the root keeps its slash. A bare name and
    // the sandbox folder itself are returned whole as the folder, with an empty name.
    const std::tuple<std::string, std::string, std::string> cases[] = {{"/jobs/in\\a.txt", "/jobs/in", "a.txt"},
                                                                       {"/a.txt", "/", "a.txt"},
                                                                       {"a.txt", "a.txt", ""},
                                                                       {sandbox.path(""), sandbox.path(""), ""}};
    for (const auto& [path, folder, name] : cases) {
        EXPECT_EQ(getDirectory(path), folder);
        EXPECT_EQ(getFileName(path), name);
    }
}

TEST(Paths, FoldersAreListedAndCreated)
{
    const test::Sandbox sandbox;
    // "in.txt.bak" doesn't end in .txt and "my_in.txt" doesn't start with "in". The other two are
    // written in reverse to show that the list is sorted.
    for (const char* name : {"in2.txt", "in1.txt", "in.txt.bak", "my_in.txt"})
        sandbox.write(name, "");
    std::vector<std::string> names;
    listDirectory(names, getExeDirectory(), ".txt", "in");
    EXPECT_THAT(names, testing::ElementsAre("in1.txt", "in2.txt"));
    // Listing replaces what the vector held, so a missing folder leaves it empty.
    listDirectory(names, programFile("missing"), "", "");
    EXPECT_THAT(names, testing::IsEmpty());

    // Only the last folder of a path is created, never its parents. A file of that name is a
    // failure, while an existing folder is a success.
    EXPECT_FALSE(ensureDirectory(programFile("missing/child")));
    EXPECT_FALSE(ensureDirectory(programFile("in1.txt")));
    EXPECT_TRUE(ensureDirectory(programFile("new")));
    EXPECT_TRUE(ensureDirectory(programFile("new")));
}

}  // namespace
}  // namespace nolta
