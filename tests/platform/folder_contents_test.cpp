/*
 * Builds small program folders in a temporary sandbox, changes the owner, mode or kind of one
 * thing in them, and checks what the folder checks and the script runner then do. The larger tests
 * run tables of cases: each row gets a fresh sandbox and one spoiling step, and the refusal's text
 * must name the path, the cause and the remedy. Other tests cover files that are narrowed to mode
 * 0600 and reported in a returned list instead of being refused. Messages come in code page 1250
 * and go through one conversion before they are compared. The tests need root, since they give
 * files to another account and mount over the account files.
 */
#include "platform/folder_contents.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/process.h"
#include "support/sandbox.h"

namespace nolta::platform {
namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// Serves as uid and as gid. The expected texts call it nobody and nogroup, so the system's account
// files must know 65534 by these names.
constexpr uid_t kOtherAccount = 65534;

// The literals below are UTF-8. Without this step a comparison would fail at the first accented
// letter, while plain ASCII parts such as paths would still match.
std::string utf8(std::string_view text)
{
    return convertText(text, CodePage::Cp1250, CodePage::Utf8);
}

// Unlike the mode given to open or mkdir, the mode given to chmod is not narrowed by the umask, so
// the tests get exactly the bits they ask for. It follows links. A failed assertion leaves only
// this helper; the calling test is marked failed but runs on.
void setMode(const fs::path& path, mode_t mode)
{
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Works on a link itself and not on its target, and changes the group together with the owner.
void giveAway(const fs::path& path)
{
    ASSERT_EQ(::lchown(path.c_str(), kOtherAccount, kOtherAccount), 0);
}

mode_t modeOf(const fs::path& path)
{
    // Zeroed first, so a path that lstat cannot read yields mode 0. A link is not followed.
    struct stat status {};
    ::lstat(path.c_str(), &status);
    // Drops the file type and keeps the permission bits with set-id and sticky: 0100600 becomes
    // 0600.
    return status.st_mode & 07777;
}

/// The refusal's text in UTF-8, or nothing where the folder is served. A refusal must always refuse the folder.
std::optional<std::string> refusalOf(const fs::path& till, std::vector<std::string>& told)
{
    try {
        // Assigned only when the call returns, so after a refusal the caller's list keeps what it
        // held before.
        told = requireOwnContents(pathText(till));
        return std::nullopt;
    } catch (const FolderLockRefused& refusal) {
        // An EXPECT and not an ASSERT, because a fatal assertion cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(refusal.refusesFolder()) << "Nothing may be written in such a folder, not even the log";
        return utf8(refusal.what());
    }
}

// A row passes only if the folder is refused and the text holds all three of its parts: the path,
// `why` and `mend`. The rows differ in a single spoiling step, so a failure points to one rule.
TEST(FolderContents, WhatAnotherAccountCouldHaveChangedIsRefusedNamedWithItsCauseAndMend)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& till)> spoil;
        const char* named;  ///< Below the folder.
        const char* why;
        // A part of the expected remedy. A "{}" in it stands for the program folder's path, which
        // is known only once the sandbox exists.
        const char* mend;
    };
    // Makes an empty file together with the folders above it. An existing file keeps its content,
    // as nothing truncates it.
    const auto plant = [](const fs::path& path, mode_t mode = 0600) {
        fs::create_directories(path.parent_path());
        ::close(::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, mode));
        // Needed despite the mode given to open: under a umask of 022 a request for 0666 would
        // leave 0644, and the rows about files written by all would test nothing. It also reports
        // a file that could not be made.
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    };
    const Case cases[] = {
        {"Sales written by all", [](auto& till) { setMode(till / "Sales", 0777); }, "Sales",
         "môžu meniť všetky účty (práva 0777)", "chmod go-w "},
        {"Sales of another account", [](auto& till) { giveAway(till / "Sales"); }, "Sales",
         "patrí účtu nobody (uid 65534)", "chown -R 0 "},
        {"Sales a link",
         [](auto& till) {
             // Moved and not deleted, so the link leads to a complete folder with its database and
             // the link itself is the one thing wrong.
             fs::rename(till / "Sales", till / "elsewhere");
             fs::create_directory_symlink(till / "elsewhere", till / "Sales");
         },
         "Sales", "je symbolický odkaz", "rm "},
        {"Sales a file",
         [&](auto& till) {
             // The folder already holds sales.db, so a plain remove would fail on it.
             fs::remove_all(till / "Sales");
             plant(till / "Sales");
         },
         "Sales", "nie je priečinok, ale súbor", "rm "},
        {"sales.db of another account", [](auto& till) { giveAway(till / "Sales/sales.db"); }, "Sales/sales.db",
         "Databáza predajov", "(chown 0 "},
        {"sales.db a link",
         [](auto& till) {
             // The database stays intact under its new name; only the way to it becomes a link.
             fs::rename(till / "Sales/sales.db", till / "books");
             fs::create_symlink(till / "books", till / "Sales/sales.db");
         },
         "Sales/sales.db", "je symbolický odkaz", "ak je to databáza tejto pokladne"},
        {"sales.db a folder",
         [](auto& till) {
             // The name must be free first, since a folder cannot be made over a file.
             fs::remove(till / "Sales/sales.db");
             fs::create_directory(till / "Sales/sales.db");
         },
         "Sales/sales.db", "nie je súbor, ale priečinok", "rm -r "},
        {"sales.db with a second name",
         [](auto& till) { fs::create_hard_link(till / "Sales/sales.db", till / "copy"); }, "Sales/sales.db",
         "má aj iný názov (pevný odkaz; názvov má 2)", "-samefile "},
        {"a -wal that is a link", [](auto& till) { fs::create_symlink(till / "none", till / "Sales/sales.db-wal"); },
         "Sales/sales.db-wal", "je symbolický odkaz", "rm "},
        {"a -shm that is a folder", [](auto& till) { fs::create_directory(till / "Sales/sales.db-shm"); },
         "Sales/sales.db-shm", "nie je súbor, ale priečinok", "rm -r "},
        {"config.ini written by all", [&](auto& till) { plant(till / "config.ini", 0666); }, "config.ini",
         "môžu meniť všetky účty (práva 0666)", "chmod go-w "},
        {"config.ini of another account",
         [&](auto& till) {
             // Planted with the default mode 0600, so the owner is the only cause left to report.
             // The remedy is checked with its full path and closing bracket.
             plant(till / "config.ini");
             giveAway(till / "config.ini");
         },
         "config.ini", "patrí účtu nobody",
         "Skontrolujte jeho obsah a dajte ho účtu programu (chown 0 {}/config.ini)."},
        {"config.ini a pipe", [](auto& till) { ::mkfifo((till / "config.ini").c_str(), 0600); }, "config.ini",
         "nie je súbor, ale rúra", "(rm {}/config.ini)"},
        {"a language file that is a pipe", [](auto& till) { ::mkfifo((till / "SK.lang").c_str(), 0600); }, "SK.lang",
         "nie je súbor, ale rúra", "(rm {}/SK.lang)"},
        {"a header that is a folder", [](auto& till) { fs::create_directory(till / "header"); }, "header",
         "nie je súbor, ale priečinok", "(rm -r {}/header)"},
        {"config.ini leading to a device", [](auto& till) { fs::create_symlink("/dev/zero", till / "config.ini"); },
         "config.ini", "je symbolický odkaz na zariadenie /dev/zero, a nie na súbor",
         "Odstráňte odkaz (rm {}/config.ini)"},
        {"a footer leading to a pipe",
         [](auto& till) {
             ::mkfifo((till / "pipe").c_str(), 0600);
             // The text must name footer, the link, and advise removing that; the pipe it leads to
             // is not the name the program reads.
             fs::create_symlink(till / "pipe", till / "footer");
         },
         "footer", "je symbolický odkaz na rúru", "Odstráňte odkaz (rm {}/footer)"},
        {"config.ini leading to a file that all may write",
         [&](auto& till) {
             // Here the link leads to a regular file, so the target's mode is what counts. The
             // text must still hold the path of config.ini, under which the file is reached.
             plant(till / "elsewhere.ini", 0666);
             fs::create_symlink(till / "elsewhere.ini", till / "config.ini");
         },
         "config.ini", "(práva 0666)", "chmod go-w "},
        {"a start script of another account",
         [&](auto& till) {
             plant(till / "startApp.bat");
             giveAway(till / "startApp.bat");
         },
         "startApp.bat", "patrí účtu nobody", "chown"},
        {"a mail script that its group may write",
         [&](auto& till) {
             // The group may write and others may only read, so the cause must be told as the
             // group's members and not as all accounts.
             plant(till / "sendEmail.bat", 0664);
             // Moves the file to a group other than root's, while root stays its owner. The owner
             // therefore cannot be the cause.
             ASSERT_EQ(::chown((till / "sendEmail.bat").c_str(), 0, kOtherAccount), 0);
         },
         "sendEmail.bat", "aj členovia skupiny nogroup (práva 0664)", "chmod go-w "},
        {"the firmware script written by all",
         [&](auto& till) { plant(till / "CHDU3100_FW/CHDU3100_FWUPD.bat", 0646); }, "CHDU3100_FW/CHDU3100_FWUPD.bat",
         "všetky účty", "chmod go-w "},
        {"a footer written by all", [&](auto& till) { plant(till / "footer", 0666); }, "footer", "všetky účty",
         "chmod go-w "},
        {"a language file of another account",
         [&](auto& till) {
             plant(till / "EN.lang");
             giveAway(till / "EN.lang");
         },
         "EN.lang", "patrí účtu nobody", "chown"},
        {"a month folder of another account",
         [](auto& till) {
             // Only the inner folder changes hands. XML above it stays root's, so the check has to
             // look one level further down to find the month folder.
             fs::create_directories(till / "XML/202612");
             giveAway(till / "XML/202612");
         },
         "XML/202612", "patrí účtu nobody", "chown -R 0 "},
        {"the message store written by all",
         [](auto& till) {
             fs::create_directory(till / "XML");
             setMode(till / "XML", 0777);
         },
         "XML", "všetky účty", "chmod go-w "},
        {"a debug file of another account",
         [&](auto& till) {
             plant(till / "debug.txt");
             giveAway(till / "debug.txt");
         },
         "debug.txt", "patrí účtu nobody", "chown"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // Made anew for each row, so what one row spoils cannot cause the refusal that the next
        // one expects.
        const test::Sandbox sandbox;
        const fs::path till = sandbox.folder();
        fs::create_directory(till / "Sales", till);
        // The folder was made with the attributes of the sandbox's own; this fixes the mode
        // whatever those were.
        setMode(till / "Sales", 0700);
        plant(till / "Sales/sales.db");
        // Rewrites the planted file in place, so its mode 0600 stays. The content matters because
        // an empty database is reported separately.
        std::ofstream(till / "Sales/sales.db") << "SQLite format 3";
        each.spoil(till);

        std::vector<std::string> told;
        const std::optional<std::string> refusal = refusalOf(till, told);
        // Fatal, because the lines below dereference the refusal.
        ASSERT_TRUE(refusal) << "Served";
        const std::string named = (till / each.named).native();
        // The path must end at a blank or a comma. Otherwise a text about Sales/sales.db would
        // also pass for Sales, and one about Sales/sales.db-wal for Sales/sales.db.
        EXPECT_THAT(*refusal, testing::AnyOf(HasSubstr(named + " "), HasSubstr(named + ",")));
        EXPECT_THAT(*refusal, HasSubstr(each.why));
        std::string mend = each.mend;
        // With the folder /tmp/x, "(rm {}/config.ini)" becomes "(rm /tmp/x/config.ini)". Only the
        // first "{}" is replaced, and no row has more than one.
        if (const std::size_t place = mend.find("{}"); place != std::string::npos)
            mend.replace(place, 2, till.native());
        EXPECT_THAT(*refusal, HasSubstr(mend));
        // Every refusal has to say that the program does not start.
        EXPECT_THAT(*refusal, HasSubstr("nespustí"));
        // Two blanks in a row would show that an empty piece was joined into the sentence.
        EXPECT_THAT(*refusal, Not(HasSubstr("  ")));
        // Compared as a string_view, since two char pointers would compare by address. The search
        // below minds upper and lower case, so the rows that expect "Odstráňte odkaz", removal of
        // a link alone, still pass.
        if (std::string_view(each.named) == "config.ini") {
            EXPECT_THAT(*refusal, Not(HasSubstr("odstráňte"))) << "The shop's settings would be lost";
        }
    }
}

// Files with rights for others are corrected and told of instead of refused, even fmerr.bin that
// all may write. Two entries are controls: errorLog.txt is already 0600, and header keeps its
// 0644.
TEST(FolderContents, AFileThatOnlyTheProgramWritesIsMadeItsOwnersAloneAndSaidSo)
{
    const test::Sandbox sandbox;
    const fs::path till = sandbox.folder();
    fs::create_directory(till / "Sales");
    setMode(till / "Sales", 0700);
    for (const auto& [name, mode] : {std::pair{"debug.txt", 0644},
                                     {"fmerr.bin", 0666},
                                     {"Sales/sales.db", 0640},
                                     {"zurnal.txt", 0604},
                                     {"errorLog.txt", 0600},
                                     {"header", 0644}}) {
        sandbox.write(name, "kept");
        // Set after writing, because the file must exist before its mode can be changed.
        setMode(till / name, mode);
    }
    // A month folder with ordinary modes must neither cause a refusal nor add a message.
    fs::create_directories(till / "XML/202612");

    std::vector<std::string> told;
    EXPECT_EQ(refusalOf(till, told), std::nullopt);
    for (const char* name : {"debug.txt", "fmerr.bin", "Sales/sales.db", "zurnal.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(modeOf(till / name), 0600);
        EXPECT_EQ(sandbox.read(name), "kept");
        // Counts the messages that hold this file's full path followed by the expected wording, so
        // a missing message and a repeated one both fail.
        EXPECT_EQ(std::ranges::count_if(told,
                                        [&](const std::string& text) {
                                            return utf8(text).find((till / name).native() +
                                                                   " mohli čítať alebo meniť aj iné účty") !=
                                                   std::string::npos;
                                        }),
                  1);
    }
    // Four files with one message each make four, which leaves no room for a message about header,
    // errorLog.txt or the month folder.
    EXPECT_EQ(told.size(), 4u) << "Only what was set right is told";
    EXPECT_EQ(modeOf(till / "header"), 0644) << "The operator's files are read as they stand";
    EXPECT_EQ(modeOf(till / "errorLog.txt"), 0600);

    // The second pass replaces the list. It comes back empty because the first pass changed the
    // modes on disk, so nothing is left to correct.
    EXPECT_EQ(refusalOf(till, told), std::nullopt);
    EXPECT_THAT(told, testing::IsEmpty()) << "Said once";
}

// Runs once with config.ini as a regular file and once with config.ini as a link to shop.ini. In
// both runs it is the real file that must be narrowed and named in the message.
TEST(FolderContents, TheSettingsAreMadeTheirOwnersAloneAlsoBehindALinkAndSaidSo)
{
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked" : "plain");
        const test::Sandbox sandbox;
        const fs::path till = sandbox.folder();
        const fs::path settings = till / (linked ? "shop.ini" : "config.ini");
        sandbox.write(settings.filename().native(), "[EET]\npassword=x\n");
        setMode(settings, 0644);  // As `cat >config.ini` leaves it.
        if (linked)
            fs::create_symlink(settings, till / "config.ini");

        std::vector<std::string> told;
        EXPECT_EQ(refusalOf(till, told), std::nullopt);
        // Asks for the real file's path, as modeOf would otherwise report the mode of the link.
        EXPECT_EQ(modeOf(settings), 0600);
        // Read through config.ini, which shows that the name still leads to the unchanged content.
        EXPECT_EQ(sandbox.read("config.ini"), "[EET]\npassword=x\n");
        // Fatal, because front() on an empty list is undefined.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_THAT(utf8(told.front()), AllOf(HasSubstr(settings.native()), HasSubstr("(práva 0644)"),
                                              HasSubstr("drží heslá"), HasSubstr("len pre svoj účet")));
        EXPECT_EQ(refusalOf(till, told), std::nullopt);
        EXPECT_THAT(told, testing::IsEmpty()) << "Said once";
    }
}

// Each row is tried three times: under the folder's plain path, under the same path through a
// link, and in a neighbouring folder where the same state must be accepted.
TEST(FolderContents, WhatTheSettingsNameBelowTheFolderIsHeldToItsRuleAndWhatLiesElsewhereIsNot)
{
    using Use = NamedPath::Use;
    struct Case {
        const char* what;
        std::function<void(const fs::path& till)> spoil;
        NamedPath::Use use;
        const char* named;    ///< Below the folder.
        const char* refusal;  ///< Null where the folder is served.
    };
    // The owner's number is used for the group too, and defaults to the account that runs the
    // test. The mode is set last and explicitly, so the umask has no say.
    const auto plant = [](const fs::path& path, mode_t mode, uid_t owner = ::geteuid()) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "-----BEGIN CERTIFICATE-----\n";
        ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
        setMode(path, mode);
    };
    const Case cases[] = {
        {"authorities of another account", [&](auto& till) { plant(till / "ca.pem", 0644, kOtherAccount); }, Use::Read,
         "ca.pem", "ca.pem patrí účtu nobody (uid 65534)"},
        {"authorities that all may write", [&](auto& till) { plant(till / "ca.pem", 0666); }, Use::Read, "ca.pem",
         "ca.pem môžu meniť všetky účty (práva 0666)"},
        {"authorities in a folder that all may write",
         [&](auto& till) {
             // The file itself is root's and 0644, so the refusal can come only from the folder on
             // the way to it. The expected text names certs, not ca.pem.
             plant(till / "certs/ca.pem", 0644);
             setMode(till / "certs", 0777);
         },
         Use::Read, "certs/ca.pem", "certs môžu meniť všetky účty (práva 0777)"},
        {"authorities in a folder reached through a link",
         [&](auto& till) {
             // Nothing is wrong with owner or mode here; the linked folder between the program
             // folder and the file is the cause.
             plant(till / "elsewhere/ca.pem", 0644);
             fs::create_directory_symlink(till / "elsewhere", till / "certs");
         },
         Use::Read, "certs/ca.pem", "certs je symbolický odkaz"},
        {"authorities behind a link to a file of another account",
         [&](auto& till) {
             // The link belongs to the test's account and its target does not. The text has to
             // name the target and say that a link leads there.
             plant(till / "theirs.pem", 0644, kOtherAccount);
             fs::create_symlink(till / "theirs.pem", till / "ca.pem");
         },
         Use::Read, "ca.pem", "theirs.pem, na ktorý vedie odkaz"},
        {"a program of the menu that all may write", [&](auto& till) { plant(till / "tools/calc", 0777); }, Use::Read,
         "tools/calc", "calc môžu meniť všetky účty (práva 0777)"},
        {"a folder of status files that all may write",
         [](auto& till) {
             fs::create_directory(till / "pos");
             setMode(till / "pos", 0777);
         },
         Use::Folder, "pos", "pos môžu meniť všetky účty (práva 0777)"},
        {"a journal that is a pipe", [](auto& till) { ::mkfifo((till / "journal.txt").c_str(), 0600); }, Use::Written,
         "journal.txt", "nie je súbor, ale rúra"},
        {"own authorities behind a link",
         [&](auto& till) {
             // The counterpart of the row with theirs.pem: a link as the last step is accepted
             // when its target has the right owner and mode.
             plant(till / "mine.pem", 0644);
             fs::create_symlink(till / "mine.pem", till / "ca.pem");
         },
         Use::Read, "ca.pem", nullptr},
        {"the program folder itself", [](auto&) {}, Use::Folder, "", nullptr},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const test::Sandbox sandbox;
        // One level below the sandbox, which leaves room beside it for the link "alias" and the
        // folder "other".
        const fs::path till = sandbox.folder() / "till";
        fs::create_directory(till);
        each.spoil(till);
        // A setting may reach the folder under another name, through a link on the way.
        fs::create_directory_symlink(sandbox.folder(), sandbox.folder() / "alias");
        // Both spellings reach the same file, for example till/ca.pem and alias/till/ca.pem.
        // Comparing the paths as text would take the second for one outside the folder and let it
        // pass.
        for (const fs::path& named : {till / each.named, sandbox.folder() / "alias/till" / each.named}) {
            SCOPED_TRACE(named.native());
            try {
                EXPECT_THAT(requireOwnNamedFiles(pathText(till), {{pathText(named), each.use}}), testing::IsEmpty());
                // Reached only when the call did not throw, so a row that expects a refusal fails
                // here.
                EXPECT_EQ(each.refusal, nullptr) << "Served";
            } catch (const FolderLockRefused& refusal) {
                // Fatal, because a null expected text must not reach HasSubstr below.
                ASSERT_NE(each.refusal, nullptr) << refusal.what();
                EXPECT_TRUE(refusal.refusesFolder());
                EXPECT_THAT(utf8(refusal.what()), AllOf(HasSubstr(each.refusal), HasSubstr("nespustí")));
            }
        }

        // The same outside the program's folder is the settings' choice.
        const fs::path other = sandbox.folder() / "other";
        fs::create_directory(other);
        // Repeats the same step in the neighbouring folder. The program folder is still spoiled,
        // so the call below passes only if the check keeps to the path it was given.
        each.spoil(other);
        EXPECT_NO_THROW(requireOwnNamedFiles(pathText(till), {{pathText(other / each.named), each.use}}));
    }
}

TEST(FolderContents, AJournalThatTheSettingsNameIsMadeItsOwnersAlone)
{
    const test::Sandbox sandbox;
    sandbox.write("journal.txt", "jobs");
    setMode(sandbox.folder() / "journal.txt", 0644);
    // Mode 0644 lets others read but not write. For a file named as Written this leads to a
    // narrowed mode and a message, whereas the Read row with mine.pem, also 0644, was served
    // without any.
    const std::vector<std::string> told =
        requireOwnNamedFiles(sandbox.path(""), {{sandbox.path("journal.txt"), NamedPath::Use::Written}});
    EXPECT_EQ(modeOf(sandbox.folder() / "journal.txt"), 0600);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(utf8(told.front()), HasSubstr("journal.txt mohli čítať alebo meniť aj iné účty (práva 0644)"));
}

// Owner and modes are all in order here, so the size of zero is the only thing to report. The
// folder is still served; the message merely tells the operator.
TEST(FolderContents, AnEmptySalesDatabaseIsNamed)
{
    const test::Sandbox sandbox;
    fs::create_directory(sandbox.folder() / "Sales");
    setMode(sandbox.folder() / "Sales", 0700);
    sandbox.write("Sales/sales.db", "");
    setMode(sandbox.folder() / "Sales/sales.db", 0600);

    std::vector<std::string> told;
    EXPECT_EQ(refusalOf(sandbox.folder(), told), std::nullopt);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(utf8(told.front()),
                HasSubstr((sandbox.folder() / "Sales/sales.db").native() + " je prázdna (0 bajtov)"));
    EXPECT_THAT(utf8(told.front()), HasSubstr("obnovte ju zo zálohy"));
}

// The script appends to ran.txt in its working folder, so that file records every run. It must be
// absent after the refusals and hold a single line after the one permitted start.
TEST(FolderContents, AScriptThatAnotherAccountCouldHaveChangedIsNeverRun)
{
    const test::Sandbox sandbox;
    // Rewrites the same file each time and sets owner and mode afresh, so no call depends on the
    // state the previous one left. No call sets an execute bit.
    const auto script = [&](mode_t mode, uid_t owner) {
        sandbox.write("script.sh", "echo ran >>ran.txt\n");
        const fs::path path = sandbox.folder() / "script.sh";
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
        setMode(path, mode);
        return sandbox.path("script.sh");
    };
    const auto run = [&](const std::string& path) {
        return runScript({.program = path, .workingFolder = sandbox.path("")});
    };
    // Three causes in turn: others may write (0646), another account owns it although the mode is
    // 0600, and the path is a folder.
    EXPECT_THROW(run(script(0646, 0)), ScriptRefused);
    EXPECT_THROW(run(script(0600, kOtherAccount)), ScriptRefused);
    fs::create_directory(sandbox.folder() / "folder.sh");
    EXPECT_THROW(run(sandbox.path("folder.sh")), ScriptRefused);
    EXPECT_FALSE(sandbox.exists("ran.txt"));
    try {
        run(script(0666, 0));
    } catch (const ScriptRefused& refusal) {
        EXPECT_THAT(utf8(refusal.what()), HasSubstr(sandbox.path("script.sh") + " môžu meniť všetky účty"));
    }

    // Root's and writable by root alone, so it runs, and its exit status 0 comes back.
    EXPECT_EQ(run(script(0644, 0)), 0);
    EXPECT_EQ(sandbox.read("ran.txt"), "ran\n");
}

/// Runs `check` in a child that sees `passwd` and `group` as the system's accounts and groups, and returns its exit
/// status. The files are mounted over the system's in a mount namespace of the child's own.
int withAccounts(const test::Sandbox& sandbox, std::string_view passwd, std::string_view group,
                 const std::function<bool()>& check)
{
    sandbox.write("passwd", passwd);
    sandbox.write("group", group);
    const pid_t child = ::fork();
    if (child == 0) {
        // The order matters: first a mount namespace of its own, then all mounts made private so
        // that nothing spreads back to the system, and only then the two files mounted over. The
        // first failure stops the chain, and the child leaves with 2 without running the check.
        const bool isolated =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount((sandbox.folder() / "passwd").c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) == 0 &&
            ::mount((sandbox.folder() / "group").c_str(), "/etc/group", nullptr, MS_BIND, nullptr) == 0;
        ::_exit(!isolated ? 2 : check() ? 0 : 1);
    }
    // The result is 0 when the check held, 1 when it did not, 2 when the mounts could not be made
    // and -1 when the child did not exit by itself. The child's _exit skips the exit handlers it
    // inherited from the test program.
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder of mode 0775 is acceptable only while its group is the owner's alone. The two runs
// differ in one line of passwd.
TEST(FolderContents, AGroupThatIsAlsoAnotherAccountsFirstGroupIsNoPrivateOne)
{
    const test::Sandbox sandbox;
    const fs::path till = sandbox.folder() / "till";
    fs::create_directory(till);
    setMode(till, 0775);  // root's, of the group root
    const auto isServed = [&] {
        try {
            requireOwnFolder(pathText(till));
            return true;
        } catch (const FolderLockRefused&) {
            return false;
        }
    };
    // Neither group lists members, so group alone cannot show that another account belongs to
    // root's. That follows only from the fourth field of passwd.
    constexpr char kGroups[] = "root:x:0:\nnogroup:x:65534:\n";
    EXPECT_EQ(
        withAccounts(sandbox, "root:x:0:0::/root:/bin/sh\nnobody:x:65534:65534::/:/bin/false\n", kGroups, isServed), 0);
    // The added account has uid 1234 and first group 0, the folder's group, so it could write
    // there. Expecting exactly 1 keeps a failed mount, which gives 2, from passing as a refusal.
    EXPECT_EQ(
        withAccounts(sandbox,
                     "root:x:0:0::/root:/bin/sh\nintruder:x:1234:0::/:/bin/sh\nnobody:x:65534:65534::/:/bin/false\n",
                     kGroups, isServed),
        1)
        << "An account whose first group is the folder's may write it";
}

}  // namespace
}  // namespace nolta::platform
