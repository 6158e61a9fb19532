#include "platform/files.h"

#include <fstream>

#include <fcntl.h>
#include <fmt/core.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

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

mode_t modeOf(const fs::path& path)
{
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST(Files, AReplacedFileKeepsOfItsPermissionsWhatItsAccessAllows)
{
    struct Case {
        mode_t before;
        Access access;
        mode_t after;
    };
    const Case cases[] = {
        {0640, Access::OwnerOnly, 0640}, {0755, Access::OwnerOnly, 0755}, {0666, Access::OwnerOnly, 0644},
        {0640, Access::Everyone, 0640},  {0666, Access::Everyone, 0644},  {0644, Access::Private, 0600},
    };
    const test::Sandbox sandbox;
    for (const auto& [before, access, after] : cases) {
        SCOPED_TRACE(fmt::format("{:o} {}", before, static_cast<int>(access)));
        sandbox.write("file", "old");
        ASSERT_EQ(::chmod((sandbox.folder() / "file").c_str(), before), 0);
        EXPECT_FALSE(replaceFile(sandbox.path("file"), "new", access));
        EXPECT_EQ(sandbox.read("file"), "new");
        EXPECT_EQ(modeOf(sandbox.folder() / "file"), after);
    }
}

TEST(Files, NothingNewIsWiderThanItsAccessWhateverTheFileModeMask)
{
    const test::Sandbox sandbox;
    sandbox.write("wide", "");
    fs::permissions(sandbox.folder() / "wide", fs::perms(0666));
    fs::create_symlink(sandbox.folder() / "wide", sandbox.folder() / "link");  // Its target is no model.
    const mode_t mask = ::umask(0);
    EXPECT_FALSE(replaceFile(sandbox.path("info.txt"), "new"));
    EXPECT_FALSE(replaceFile(sandbox.path("link"), "new", Access::OwnerOnly));
    EXPECT_FALSE(appendToFile(sandbox.path("journal.txt"), "new"));
    EXPECT_TRUE(createEmptyFile(sandbox.path("empty")));
    EXPECT_TRUE(createFolder(sandbox.path("folder")));
    EXPECT_FALSE(replaceFile(sandbox.path("pending.ini"), "new", Access::OwnerOnly));
    EXPECT_FALSE(replaceFile(sandbox.path("config.ini"), "new", Access::Private));
    EXPECT_TRUE(createFolder(sandbox.path("Sales"), Access::OwnerOnly));
    ::umask(mask);

    const std::pair<const char*, mode_t> cases[] = {{"info.txt", 0644},   {"link", 0600},   {"journal.txt", 0644},
                                                    {"empty", 0644},      {"folder", 0755}, {"pending.ini", 0600},
                                                    {"config.ini", 0600}, {"Sales", 0700}};
    for (const auto& [name, mode] : cases)
        EXPECT_EQ(modeOf(sandbox.folder() / name), mode) << name;
}

/// Whoever may write in the folder can make, in advance, each name that a replacement would try for its temporary file.
TEST(Files, AReplacementWritesIntoNoFileThatWasThereBefore)
{
    constexpr int kPlanted = 1000;
    const test::Sandbox sandbox;
    sandbox.write("config.ini", "old");
    for (int i = 1; i <= kPlanted; ++i) {
        const std::string name = fmt::format(".config.ini.{}-{}.tmp", ::getpid(), i);
        sandbox.write(name, "planted");
        ASSERT_EQ(::chown((sandbox.folder() / name).c_str(), 65534, 65534), 0);
    }
    EXPECT_EQ(replaceFile(sandbox.path("config.ini"), "new", Access::Private),
              std::make_error_code(std::errc::file_exists));
    EXPECT_EQ(sandbox.read("config.ini"), "old");
    int untouched = 0;
    for (const std::string& name : folderEntries(sandbox.path("")))
        untouched += sandbox.read(name) == "planted";
    EXPECT_EQ(untouched, kPlanted);
    EXPECT_THAT(folderEntries(sandbox.path("")), testing::SizeIs(kPlanted + 1));
}

TEST(Files, AReplacementThroughALinkWritesWhatItLeadsToOnlyWhereThatIsThisUsersAlone)
{
    const test::Sandbox sandbox;
    const fs::path folder = sandbox.folder();
    const auto link = [&](const char* target) {
        fs::remove(folder / "config.ini");
        fs::create_symlink(folder / target, folder / "config.ini");
        return sandbox.path("config.ini");
    };
    sandbox.write("shop.ini", "old");
    fs::permissions(folder / "shop.ini", fs::perms(0640));
    EXPECT_FALSE(replaceLinkedFile(link("shop.ini"), "new", Access::Private));
    EXPECT_TRUE(fs::is_symlink(folder / "config.ini"));
    EXPECT_EQ(sandbox.read("shop.ini"), "new");
    EXPECT_EQ(modeOf(folder / "shop.ini"), 0600);

    sandbox.write("theirs.ini", "kept");
    ASSERT_EQ(::chown((folder / "theirs.ini").c_str(), 65534, 65534), 0);
    sandbox.write("open.ini", "kept");
    fs::permissions(folder / "open.ini", fs::perms(0666));
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    const std::pair<const char*, std::error_code> refused[] = {
        {"theirs.ini", std::make_error_code(std::errc::permission_denied)},
        {"open.ini", std::make_error_code(std::errc::permission_denied)},
        {"pipe", notRegularFile()},
    };
    for (const auto& [target, error] : refused) {
        EXPECT_EQ(replaceLinkedFile(link(target), "planted", Access::Private), error) << target;
        EXPECT_TRUE(fs::is_symlink(folder / "config.ini")) << target;
    }
    EXPECT_EQ(sandbox.read("theirs.ini") + sandbox.read("open.ini"), "keptkept");

    fs::remove(folder / "config.ini");
    EXPECT_FALSE(replaceLinkedFile(sandbox.path("config.ini"), "plain", Access::Private));
    EXPECT_EQ(sandbox.read("config.ini"), "plain");
}

TEST(Files, OnlyAFileOfThisUserAloneIsReadAsItsOwn)
{
    using State = OwnFile::State;
    const test::Sandbox sandbox;
    const fs::path folder = sandbox.folder();
    const auto plant = [&](const char* name, mode_t mode) {
        sandbox.write(name, "content");
        fs::permissions(folder / name, fs::perms(mode));
    };
    plant("own", 0644);
    plant("its own group writes", 0664);
    plant("group writes", 0664);
    ASSERT_EQ(::chown((folder / "group writes").c_str(), ::geteuid(), 65534), 0);
    plant("others write", 0602);
    plant("foreign", 0600);
    ASSERT_EQ(::chown((folder / "foreign").c_str(), 65534, 65534), 0);
    plant("two names", 0600);
    fs::create_hard_link(folder / "two names", folder / "second name");
    fs::create_symlink(folder / "own", folder / "link");
    fs::create_directory(folder / "folder");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    sandbox.write("large", std::string(101, 'x'));

    const std::pair<const char*, State> cases[] = {
        {"own", State::Own},           {"missing", State::Missing},          {"group writes", State::Open},
        {"others write", State::Open}, {"foreign", State::Foreign},          {"two names", State::NotRegular},
        {"link", State::NotRegular},   {"folder", State::NotRegular},        {"pipe", State::NotRegular},
        {"large", State::TooLarge},    {"its own group writes", State::Own},
    };
    for (const auto& [name, state] : cases) {
        const OwnFile file = readOwnFile(sandbox.path(name), 100);
        EXPECT_EQ(file.state, state) << name;
        EXPECT_EQ(file.content, state == State::Own ? "content" : "") << name;
    }
}

TEST(Files, ARenameThatMustNotReplaceLeavesWhatIsThere)
{
    const test::Sandbox sandbox;
    sandbox.write("from", "moved");
    sandbox.write("to", "kept");
    EXPECT_EQ(renameWithoutReplacing(sandbox.path("from"), sandbox.path("to")),
              std::make_error_code(std::errc::file_exists));
    EXPECT_EQ(sandbox.read("to"), "kept");
    EXPECT_FALSE(renameWithoutReplacing(sandbox.path("from"), sandbox.path("free")));
    EXPECT_EQ(sandbox.read("free"), "moved");
    EXPECT_FALSE(sandbox.exists("from"));
}

TEST(Files, AnAppendGoesIntoARegularFileOnly)
{
    const test::Sandbox sandbox;
    EXPECT_FALSE(appendToFile(sandbox.path("file"), "a"));
    EXPECT_FALSE(appendToFile(sandbox.path("file"), "b"));
    EXPECT_EQ(sandbox.read("file"), "ab");

    const fs::path folder = sandbox.folder();
    sandbox.write("target", "kept");
    fs::create_symlink(folder / "target", folder / "link");
    fs::create_symlink(folder / "created", folder / "dangling link");
    fs::create_directory(folder / "folder");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    ::mkfifo((folder / "pipe without reader").c_str(), 0600);
    // With a reader, opening the pipe for writing would succeed at once.
    const int reader = ::open((folder / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    for (const std::string& path :
         {sandbox.path("link"), sandbox.path("dangling link"), sandbox.path("folder"), sandbox.path("pipe"),
          sandbox.path("pipe without reader"), std::string("/dev/null")})
        EXPECT_EQ(appendToFile(path, "planted"), notRegularFile()) << path;

    EXPECT_EQ(sandbox.read("target"), "kept");
    EXPECT_FALSE(sandbox.exists("created"));
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "The pipe got something";
    ::close(reader);
}

TEST(Files, NothingIsWrittenThroughALinkBelowTheProgramFolder)
{
    const test::Sandbox sandbox;
    const fs::path folder = sandbox.folder();
    fs::create_directory(folder / "other");
    fs::create_symlink(folder / "other", folder / "XML");
    sandbox.write("target", "kept");
    fs::create_hard_link(folder / "target", folder / "debug.txt");

    EXPECT_EQ(appendToFile(sandbox.path("XML/xmlLog.txt"), "planted"), notRegularFile());
    EXPECT_EQ(replaceFile(sandbox.path("XML/REQ.xml"), "planted"), notRegularFile());
    EXPECT_FALSE(createFolder(sandbox.path("XML/202607")));
    EXPECT_EQ(appendToFile(sandbox.path("debug.txt"), "planted"), notRegularFile());
    sandbox.write("errorLog.txt", "theirs");
    ASSERT_EQ(::chown((folder / "errorLog.txt").c_str(), 65534, 65534), 0);
    EXPECT_EQ(appendToFile(sandbox.path("errorLog.txt"), "planted"),
              std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(sandbox.read("errorLog.txt"), "theirs");
    EXPECT_FALSE(createEmptyFile(sandbox.path("XML/sales.db")));
    sandbox.write("other/kept.txt", "kept");
    EXPECT_EQ(removeFile(sandbox.path("XML/kept.txt")), notRegularFile());
    EXPECT_EQ(folderEntries(pathText(folder / "other")), std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(sandbox.read("target"), "kept");
    EXPECT_FALSE(isPlainFolder(sandbox.path("XML")));
    EXPECT_TRUE(isPlainFolder(sandbox.path("other")));

    // A folder that the settings name outside the program's folder is taken as it stands.
    fs::create_directory(folder / "till");
    setProgramFolder(sandbox.path("till"));
    EXPECT_FALSE(appendToFile(sandbox.path("errorLog.txt"), " and ours"));
    EXPECT_EQ(sandbox.read("errorLog.txt"), "theirs and ours");
    EXPECT_FALSE(appendToFile(sandbox.path("XML/journal.txt"), "a"));
    EXPECT_FALSE(replaceFile(sandbox.path("XML/info.txt"), "b"));
    EXPECT_FALSE(removeFile(sandbox.path("XML/kept.txt")));
    // But not where a path reaches the program's folder under another name.
    fs::create_directory_symlink(folder / "other", folder / "till/XML");
    fs::create_directory_symlink(folder / "till", folder / "alias");
    EXPECT_EQ(replaceFile(sandbox.path("alias/XML/REQ.xml"), "planted"), notRegularFile());
    EXPECT_EQ(appendToFile(sandbox.path("alias/XML/journal.txt"), "planted"), notRegularFile());
    setProgramFolder(pathText(folder));
    EXPECT_EQ(sandbox.read("other/journal.txt") + sandbox.read("other/info.txt"), "ab");
    EXPECT_FALSE(sandbox.exists("other/kept.txt"));
}

}  // namespace
}  // namespace nolta::platform
