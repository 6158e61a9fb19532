/*
 * Drives a till's message channel the way a POS does: a PosConnection sends wParam and lParam
 * pairs, and the tests compare the answers posted back, then the files, journal and errors left
 * behind. The Messages fixture is itself a Till, while the tests of the runtime folder hold one as
 * a member, because the environment has to change after the till is built and before it starts.
 * Apart from the tests that stop at opening the channel, a test starts the till, announces a
 * window with request 0 and a nonzero lParam, and only then sends its requests.
 */
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include <gmock/gmock.h>

#include "intake/job_language.h"
#include "model/till.h"

namespace nolta::test {
namespace {

using platform::Message;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::IsEmpty;

class Messages : public testing::Test, protected Till {
protected:
    Messages() : Till({.settings = {{"MESSAGES", {{"use", "1"}}}}}) {}

    // Starts the till as well, so a second call in one test needs host.reset() first. Were the
    // early request 4 answered, {4, 0} would arrive ahead of {0, 0} and the check would fail,
    // which is how the silence is proved.
    PosConnection announcedWindow()
    {
        start();
        PosConnection window = PosConnection::toChannel(shop.messageName());
        window.send(4, 0);  // Ignored: no window is known yet.
        EXPECT_EQ(exchange(window, 0, 1), (Message{0, 0}));
        return window;
    }

    // Returns the next message to reach the window without matching it to the request, so an
    // answer still pending from an earlier send would be returned instead.
    Message exchange(PosConnection& window, std::uint32_t wParam, std::int32_t lParam = 0)
    {
        window.send(wParam, lParam);
        return awaitMessage(window);
    }
};

TEST_F(Messages, ABillIsTakenOnlyOnRequestAndItsResultIsPosted)
{
    // The job is in place before the window is announced, so the empty journal after request 4
    // shows that neither the file's presence nor another request starts a bill.
    sandbox.write("blocek.txt", sale());
    PosConnection window = announcedWindow();
    EXPECT_EQ(exchange(window, 4), (Message{4, 0}));
    EXPECT_THAT(journal(), IsEmpty());

    EXPECT_EQ(exchange(window, 1), (Message{1, 0}));
    EXPECT_EQ(infoLines().at(3), "25031400001");
    // No new job was written since the sale, and a request without one gets -1001. The next job
    // fails with -507: its item says 1.00 and the receipt 2.00.
    EXPECT_EQ(exchange(window, 1), (Message{1, -1001}));
    sandbox.write("blocek.txt", receipt(item("Tovar", "1NNN", "1.00"), "2.00"));
    EXPECT_EQ(exchange(window, 1), (Message{1, -507}));

    // Changed on the running till: with billRelease off, the sold job stays in the folder.
    config().billRelease = false;
    sandbox.write("blocek.txt", sale());
    EXPECT_EQ(exchange(window, 1), (Message{1, 0}));
    EXPECT_TRUE(sandbox.exists("blocek.txt"));
    EXPECT_THAT(sandbox.read("debug_msg.txt"), HasSubstr(" MSG_RE 1, -507(14.03.2025 "));
}

/// The channel takes what the folder takes: a file that holds nothing, or more than a job may, fails and is put aside.
TEST_F(Messages, AFileThatHoldsNothingOrTooMuchFailsAndIsPutAside)
{
    PosConnection window = announcedWindow();
    // The last job exceeds the limit by exactly the length of sale(), since the padding alone is
    // kMaxJobSize bytes.
    const std::pair<std::string, int> cases[] = {
        {"", -1001}, {"\x1A", -1001}, {sale() + std::string(kMaxJobSize, '\0'), -507}};
    for (const auto& [job, code] : cases) {
        sandbox.write("blocek.txt", job);
        EXPECT_EQ(exchange(window, 1), (Message{1, code})) << job.size();
        EXPECT_EQ(infoLines().at(0), std::to_string(code));
        EXPECT_FALSE(sandbox.exists("blocek.txt"));
        EXPECT_EQ(sandbox.read("blocek.err"), job);
        // Each round thus compares a blocek.err that its own job produced.
        std::filesystem::remove(sandbox.path("blocek.err"));
    }
    EXPECT_THAT(journal(), IsEmpty());
}

TEST_F(Messages, DuringABillASecondIsRefusedAndQueriesWait)
{
    PosConnection window = announcedWindow();
    std::promise<void> release;
    // Holds the bill open inside the server until release is set. The future is shared so that the
    // lambda can be copied and each call can wait on it; once the value is set, later calls pass
    // straight through.
    server().setObserver([released = release.get_future().share()](const sim::EkasaRequest&) { released.wait(); });
    sandbox.write("blocek.txt", sale());
    for (const std::uint32_t request : {1, 2, 3, 0xFF08})
        window.send(request, 0);
    // The second bill request is sent last but answered first, with 2, while the four before it
    // are still pending. An operator's print job is turned away during the bill too.
    EXPECT_EQ(exchange(window, 1), (Message{1, 2}));
    EXPECT_FALSE(model().submitPrintJob("\033o\033e"));
    release.set_value();

    // The pending answers come in the order of sending. Four requests give five messages, because
    // 0xFF08 posts two.
    const Message expected[] = {{1, 0}, {2, 1}, {3, 1}, {0xFF08, 0x12121212}, {0xFF08, 0}};
    for (const Message& message : expected)
        EXPECT_EQ(awaitMessage(window), message);
    EXPECT_THAT(journal(), ElementsAre("XO 1"));
    EXPECT_THAT(printer().violations(), IsEmpty());
}

TEST(MessagesOfAPx3100, AStatusThatCannotBeReadIsNotGivenAsReady)
{
    Till till({.printer = sim::PrinterFamily::Px3100, .settings = {{"MESSAGES", {{"use", "1"}}}}});
    till.start();
    till.printer().inject({.kind = sim::PrinterFault::Drop, .at = "ESC DC1"});
    PosConnection window = PosConnection::toChannel(till.shop.messageName());
    // The lParam of 1 lets the first request announce the window. The dropped exchange spoils one
    // status only: the first request 3 gets 0x0800, the next gets 0.
    for (const auto& [request, answer] : {std::pair(0u, 0), {3u, 0x0800}, {3u, 0}}) {
        window.send(request, 1);
        EXPECT_EQ(till.awaitMessage(window), (Message{request, answer}));
    }
}

TEST_F(Messages, TheOperatorsJobRunsWithoutAnAnswerToThePos)
{
    PosConnection window = announcedWindow();
    ASSERT_TRUE(model().submitPrintJob(exampleJob("deposit.txt")));
    runUntilIdle();
    EXPECT_THAT(journal(), ElementsAre("XO 1"));

    // Request 7 carries a nonzero lParam and is answered to its sender, whereas 8 carries 0 and is
    // answered to the announced window. As {8, 0} is the first message there since the
    // announcement, the operator's job posted nothing.
    PosConnection other = PosConnection::toChannel(shop.messageName());
    EXPECT_EQ(exchange(other, 7, 1), (Message{7, 0}));
    other.send(8, 0);
    EXPECT_EQ(awaitMessage(window), (Message{8, 0}));
}

/// Gives the process's environment a variable of the test's own while it lives.
class Variable {
public:
    // Keeps the name pointer itself, so the name must outlive the object; a literal does. The old
    // value is copied before setenv, which may invalidate what getenv returned.
    Variable(const char* name, const std::string& value) : name_(name)
    {
        if (const char* before = std::getenv(name))
            before_ = before;
        ::setenv(name, value.c_str(), 1);
    }
    // An empty optional means the variable was not set, which is restored by removing it rather
    // than by setting it to an empty string.
    ~Variable() { before_ ? ::setenv(name_, before_->c_str(), 1) : ::unsetenv(name_); }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

class MessagesOfAUserSession : public testing::Test {
protected:
    MessagesOfAUserSession()
    {
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    }

    // The order of these members matters: runtime is built from the till's sandbox, and variable
    // from runtime. The constructor body then creates the folder, and the till sees the variable
    // because start() comes later. On destruction the environment is restored before the till
    // goes.
    Till till{{.settings = {{"MESSAGES", {{"use", "1"}}}}}};
    const std::filesystem::path runtime = till.sandbox.folder() / "run";
    const Variable variable{"XDG_RUNTIME_DIR", runtime};
};

TEST_F(MessagesOfAUserSession, TheChannelIsInTheUsersRuntimeFolder)
{
    namespace fs = std::filesystem;
    till.start();
    EXPECT_TRUE(fs::is_socket(runtime / "rk3100" / (till.shop.messageName() + ".sock")));
    PosConnection window = PosConnection::toChannel(till.shop.messageName());
    window.send(0, 1);
    EXPECT_EQ(till.awaitMessage(window), (Message{0, 0}));
}

/// Another program would answer the POS in its place, so the till does not serve, and says why.
TEST_F(MessagesOfAUserSession, ATillWhoseChannelCannotBeOpenedDoesNotServeAndSaysWhy)
{
    namespace fs = std::filesystem;
    const fs::path folder = runtime / "rk3100";
    {
        // Takes the name before the till starts, and gives it up at the end of this block so that
        // the cases below fail for their own reasons.
        const platform::MessageChannel other(till.shop.messageName(), [](auto, auto) {});
        till.start();
        EXPECT_THAT(till.takeErrors(), ElementsAre(-1004));
        EXPECT_THAT(till.lastError, AllOf(HasSubstr(".sock už drží iný spustený program tohto účtu"),
                                          HasSubstr("vlastné [MESSAGES] idMessage")));
        EXPECT_FALSE(till.host->startUp()) << "It has no model to serve with";
    }
    // Three things that may stand at the channel's folder: a directory open to everyone, a link to
    // a directory, and a plain file. The path run/rk3100 in the sandbox is the same place as
    // folder.
    const std::function<void()> spoilers[] = {
        [&] {
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms::all);
        },
        [&] { fs::create_directory_symlink(till.sandbox.folder(), folder); },
        [&] { till.sandbox.write("run/rk3100", "a file"); },
    };
    for (const auto& spoil : spoilers) {
        till.host.reset();
        till.takeErrors();
        spoil();
        till.start();
        EXPECT_THAT(till.takeErrors(), ElementsAre(-1004));
        EXPECT_THAT(till.lastError,
                    AllOf(HasSubstr(folder.native() + " nie je priečinok len tohto účtu"), HasSubstr("Odstráňte ho")));
        // Removes the link itself, not its target. The name must be free again, since creating the
        // next link would throw on an existing entry.
        fs::remove(folder);
    }
}

TEST_F(MessagesOfAUserSession, ASavedNameThatAnotherProgramHoldsIsReported)
{
    till.start();
    const platform::MessageChannel other("RK3100-other", [](auto, auto) {});
    till.config().messages.idMessage = "RK3100-other";
    till.model().reloadConfiguration();
    EXPECT_THAT(till.takeErrors(), ElementsAre(-1004));
    EXPECT_THAT(till.lastError, HasSubstr("RK3100-other.sock už drží iný spustený program"));
    // The failed reload leaves the id at 0, not at the one held before it.
    EXPECT_EQ(till.model().messageId(), 0U);
}

TEST_F(Messages, TheChannelIsPrivateAndHasOneOwner)
{
    namespace fs = std::filesystem;
    start();
    const fs::path socket = platform::MessageChannel::socketPath(shop.messageName());
    EXPECT_EQ(fs::status(socket.parent_path()).permissions(), fs::perms::owner_all);
    EXPECT_THROW(platform::MessageChannel(shop.messageName(), {}), std::system_error);
    // Dots, the slash and the space are escaped, so a name holding ../ remains a single file name
    // and cannot lead out of the folder.
    EXPECT_EQ(platform::MessageChannel::socketPath("../a b").filename(), "%2E%2E%2Fa%20b.sock");

    // With the host gone, an ordinary file is put at the socket's path; the next start must still
    // open the channel.
    host.reset();
    sandbox.write(fs::relative(socket, sandbox.folder()).native(), "left by a crash");
    start();
    EXPECT_NE(model().messageId(), 0u);
}

TEST_F(Messages, AfterAStartTheLastDocumentReadIsStillTheFailedJob)
{
    PosConnection window = announcedWindow();
    sandbox.write("blocek.txt", receipt(item("Tovar", "1NNN", "1.00"), "2.00"));
    EXPECT_EQ(exchange(window, 1), (Message{1, -507}));
    // Only the host is replaced; the sandbox and its files stay, so the result of the failed job
    // can outlive the restart.
    host.reset();
    PosConnection again = announcedWindow();
    EXPECT_EQ(exchange(again, 2), (Message{2, 1}));
    EXPECT_EQ(infoLines().at(0), "-507");
}

TEST_F(Messages, ALinkedJobFileFailsOnRequestAndNothingIsReadThroughIt)
{
    config().debug = true;
    config().billCopy = true;
    PosConnection window = announcedWindow();
    sandbox.write("blocek.txt", sale());
    EXPECT_EQ(exchange(window, 1), (Message{1, 0}));
    // The amount 1.00 marks the linked job: finding it in a copy below would mean that the link
    // had been followed.
    sandbox.write("elsewhere/sale.txt", sale("1.00"));
    std::filesystem::create_symlink(sandbox.folder() / "elsewhere/sale.txt", sandbox.folder() / "blocek.txt");
    EXPECT_EQ(exchange(window, 1), (Message{1, -999}));
    EXPECT_EQ(infoLines().at(0), "-999");
    // is_symlink does not follow the link, so this shows that the link itself was put aside.
    EXPECT_TRUE(std::filesystem::is_symlink(sandbox.folder() / "blocek.err"));
    for (const char* name : {"fmerr.bin", "debug.txt"})
        EXPECT_THAT(sandbox.exists(name) ? sandbox.read(name) : "", testing::Not(HasSubstr("1.00"))) << name;
    EXPECT_THAT(journal(), ElementsAre("XO 1"));
}

TEST_F(Messages, NoCopyOfAJobOrAnAnswerIsAppendedThroughALink)
{
    config().debug = true;
    config().billCopy = true;
    // Each of these names becomes a link before the till starts. The sale and the failed job then
    // give the till reason to write the copies, yet the targets must still read "kept" and the
    // sale must still reach the journal.
    const char* const copies[] = {"debug.txt", "debug_msg.txt", "fmerr.bin", "zurnal.txt"};
    for (const std::string name : copies) {
        sandbox.write("elsewhere/" + name, "kept");
        std::filesystem::create_symlink(sandbox.folder() / "elsewhere" / name, sandbox.folder() / name);
    }
    PosConnection window = announcedWindow();
    sandbox.write("blocek.txt", sale());
    EXPECT_EQ(exchange(window, 1), (Message{1, 0}));
    sandbox.write("blocek.txt", receipt(item("Tovar", "1NNN", "1.00"), "2.00"));
    EXPECT_EQ(exchange(window, 1), (Message{1, -507}));

    EXPECT_THAT(journal(), ElementsAre("XO 1"));
    for (const std::string name : copies) {
        EXPECT_EQ(sandbox.read("elsewhere/" + name), "kept") << name;
        // Each job was refused each time, and once in the log is enough.
        EXPECT_THAT(log.entries.all(),
                    Contains(Field(&Coded::text, AllOf(HasSubstr(sandbox.path(name)), HasSubstr("not a regular file"))))
                        .Times(1));
    }
}

TEST_F(Messages, EveryCopyOfAJobIsItsUsersAlone)
{
    config().debug = true;
    config().billCopy = true;
    PosConnection window = announcedWindow();
    sandbox.write("blocek.txt", sale());
    EXPECT_EQ(exchange(window, 1), (Message{1, 0}));
    sandbox.write("blocek.txt", receipt(item("Tovar", "1NNN", "1.00"), "2.00"));
    EXPECT_EQ(exchange(window, 1), (Message{1, -507}));

    // It takes both jobs, with debug and billCopy on, to expect all four files. The comparison is
    // exact: read and write for the owner, no bit for group or others.
    for (const char* name : {"debug.txt", "debug_msg.txt", "fmerr.bin", "zurnal.txt"}) {
        ASSERT_TRUE(sandbox.exists(name)) << name;
        EXPECT_EQ(std::filesystem::status(sandbox.folder() / name).permissions(), std::filesystem::perms(0600)) << name;
    }
}

}  // namespace
}  // namespace nolta::test
