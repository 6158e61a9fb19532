#include <filesystem>
#include <fstream>
#include <functional>

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "intake/file_bill_loader.h"
#include "intake/listener_fixture.h"
#include "intake/listeners/timer_bill_listener.h"
#include "platform/code_page.h"
#include "settings/configuration.h"
#include "support/fake_clock.h"
#include "support/ordinary_user.h"

namespace nolta::qm3100::dal {
namespace {

namespace fs = std::filesystem;

const std::string kJob = "\033d\033e";

/// Lets the POS act while the loader sleeps.
struct BusyPosClock : test::FakeClock {
    void sleepFor(std::chrono::milliseconds duration) override
    {
        if (duringNextSleep)
            std::exchange(duringNextSleep, {})();
        FakeClock::sleepFor(duration);
    }

    std::function<void()> duringNextSleep;
};

class JobFiles : public test::ListenerTest {
protected:
    JobFiles() { sandbox_.config().timerListener.interval = 1; }

    void writeInPlace(const std::string& bytes, std::ios::openmode mode) const
    {
        std::ofstream(sandbox_.folder() / "blocek.txt", mode) << bytes;
    }

    FileBillLoader load(const std::string& name = "blocek.txt") const
    {
        sandbox_.write(name, kJob);
        return FileBillLoader(sandbox_.path(name));
    }

    std::string processNextBill()
    {
        const auto bill = nextBill();
        EXPECT_TRUE(dynamic_cast<FileBillLoader&>(*bill).finishBillFile(true));
        return bill->text();
    }

    /// A job that could not be taken reaches the model all the same, to fail there, and carries no byte of the file.
    void expectRefusedBill(const std::string& name)
    {
        const auto bill = nextBill();
        ASSERT_TRUE(bill->isRefused()) << name;
        EXPECT_FALSE(bill->hasData());
        try {
            std::ignore = bill->text();
            ADD_FAILURE() << name << " can be read";
        } catch (const FmException& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr(name));
        }
    }

    void takePrefixedJobsFrom(const std::string& folder) const
    {
        sandbox_.config().paths.inputPath = sandbox_.path(folder + "/job*.txt");
        sandbox_.config().timerListener.prefix = "job";
    }

    BusyPosClock clock_;
};

TEST_F(JobFiles, LeavesAMissingOrLockedFileAloneAndTakesOneThatHoldsNothing)
{
    const FileBillLoader holder = load();
    for (const char* name : {"missing.txt", "blocek.txt"}) {
        FileBillLoader loader(sandbox_.path(name));
        EXPECT_FALSE(loader.hasData()) << name;
        EXPECT_FALSE(loader.finishBillFile(true)) << name;
    }
    EXPECT_TRUE(sandbox_.exists("blocek.txt"));

    // A POS that waits for the file to go must not wait in vain: it is a job, which fails.
    for (const std::string& content : {std::string(), std::string("\x1A")}) {
        sandbox_.write("short.txt", content);
        FileBillLoader loader(sandbox_.path("short.txt"));
        EXPECT_TRUE(loader.hasData());
        loader.setFailed(true);
        EXPECT_TRUE(loader.finishBillFile(true));
        EXPECT_EQ(sandbox_.read("short.err"), content);
    }
}

TEST_F(JobFiles, FailedJobGetsAnExtensionThatIsNotItsOwn)
{
    const std::pair<const char*, const char*> cases[] = {
        {"bad", "blocek.bad"}, {".chyba", "blocek.chyba"}, {"", "blocek.err"}, {"txt", "blocek.err"}};
    for (const auto& [extension, errorName] : cases) {
        sandbox_.config().paths.extension = extension;
        sandbox_.write(errorName, "older");
        FileBillLoader loader = load();
        loader.setFailed(true);
        EXPECT_TRUE(loader.finishBillFile(false));
        EXPECT_EQ(sandbox_.read(errorName), kJob);
        EXPECT_FALSE(sandbox_.exists("blocek.txt"));
    }
}

TEST_F(JobFiles, FinishingSparesTheNextJob)
{
    FileBillLoader replaced = load();
    std::filesystem::remove(sandbox_.folder() / "blocek.txt");
    sandbox_.write("blocek.txt", kJob);
    EXPECT_TRUE(replaced.finishBillFile(true));
    EXPECT_EQ(sandbox_.read("blocek.txt"), kJob);

    for (const std::string next : {"\033x\033e", "", "\033x longer\033e"}) {
        FileBillLoader overwritten = load();
        overwritten.setFailed(true);
        writeInPlace(next, std::ios::trunc);
        EXPECT_TRUE(overwritten.finishBillFile(true));
        EXPECT_TRUE(sandbox_.exists("blocek.txt"));
        EXPECT_EQ(sandbox_.read("blocek.txt"), next);
    }
}

TEST_F(JobFiles, FileThatGrewIsNeitherRunAgainNorLost)
{
    FileBillLoader loader = load();
    writeInPlace("more", std::ios::app);
    EXPECT_TRUE(loader.finishBillFile(true));
    EXPECT_FALSE(sandbox_.exists("blocek.txt"));
    EXPECT_EQ(sandbox_.read("blocek.err"), kJob + "more");
    EXPECT_THAT(log_.entries.all(), testing::ElementsAre(testing::Field(
                                        &test::Coded::text, testing::StartsWith("Súbor úlohy narástol"_cp1250))));
}

TEST_F(JobFiles, FileThatCannotBeClearedAwayIsNotTakenAgain)
{
    sandbox_.write("blocek.err/in the way", "");
    FileBillLoader loader = load();
    loader.setFailed(true);
    EXPECT_FALSE(loader.finishBillFile(true));
    EXPECT_EQ(log_.entries.all().size(), 1U);
    std::optional<FmException> refusal;
    EXPECT_FALSE(isReadableBillFile(loader.path(), refusal));

    writeInPlace("\033x next\033e", std::ios::trunc);
    EXPECT_TRUE(isReadableBillFile(loader.path(), refusal));
    EXPECT_FALSE(refusal);
}

TEST_F(JobFiles, ListenerWaitsForASlowWriterAndDeliversOnce)
{
    sandbox_.write("blocek.txt", "\033bhalf");
    clock_.duringNextSleep = [this] { writeInPlace(" and whole\033e", std::ios::app); };
    createListener();
    const auto bill = nextBill();
    EXPECT_EQ(bill->text(), "\033bhalf and whole\033e");

    runAWhile();
    EXPECT_TRUE(bills_.empty() && errors_.empty());
}

TEST_F(JobFiles, ListenerTakesPrefixedFilesByNameAndOffersADroppedOneAgain)
{
    sandbox_.config().paths.inputPath = sandbox_.path("in/job*.txt");
    sandbox_.config().timerListener.prefix = "job";
    for (const std::string name : {"job3.txt", "job1.txt", "job0.TXT", "job0.err", "a.txt", "job2.txt"})
        sandbox_.write("in/" + name, name);
    createListener();

    EXPECT_EQ(nextBill()->text(), "job1.txt");
    for (const char* name : {"job1.txt", "job2.txt", "job3.txt"})
        EXPECT_EQ(processNextBill(), name);
    runAWhile();
    EXPECT_TRUE(bills_.empty());
}

TEST_F(JobFiles, OnlyWhatTheListenerWouldTakeIsItsJobFile)
{
    Configuration& config = sandbox_.config();
    config.paths.inputPath = sandbox_.path("in/blocek.txt");
    const std::pair<std::string, bool> single[] = {
        {"in/blocek.txt", true}, {"in/../in/blocek.txt", true}, {"in/blocek.err", false},
        {"blocek.txt", false},   {"in/sub/blocek.txt", false},  {"in/", false},
    };
    for (const auto& [name, isJob] : single)
        EXPECT_EQ(qm3100::dal::isListenersJobFile(config, sandbox_.path(name)), isJob) << name;
    EXPECT_FALSE(qm3100::dal::isListenersJobFile(config, ""));

    takePrefixedJobsFrom("in");
    const std::pair<std::string, bool> prefixed[] = {
        {"in/job1.txt", true}, {"in/job.txt", true}, {"in/job1.err", false},
        {"in/a.txt", false},   {"job1.txt", false},  {"in/sub/job1.txt", false},
    };
    for (const auto& [name, isJob] : prefixed)
        EXPECT_EQ(qm3100::dal::isListenersJobFile(config, sandbox_.path(name)), isJob) << name;
    for (const std::string name : {"job2.txt", "job1.txt", "job1.err", "a.txt"})
        sandbox_.write("in/" + name, name);
    EXPECT_THAT(qm3100::dal::listenersJobFiles(config),
                testing::UnorderedElementsAre(sandbox_.path("in/job1.txt"), sandbox_.path("in/job2.txt")));

    config.listenerType = ListenerType::Tcp;
    EXPECT_FALSE(qm3100::dal::isListenersJobFile(config, sandbox_.path("in/job1.txt")));
    EXPECT_THAT(qm3100::dal::listenersJobFiles(config), testing::IsEmpty());
}

TEST_F(JobFiles, ListenerReadsNothingButTheRegularFilesOfItsFolder)
{
    takePrefixedJobsFrom("in");
    const std::string secret = "\033d[USERS] the hash\033e";
    sandbox_.write("config.ini", secret);
    sandbox_.write("elsewhere/job.txt", kJob);
    sandbox_.write("in/job5.txt", "job5.txt");
    const fs::path in = sandbox_.folder() / "in";
    fs::create_symlink("../config.ini", in / "job1.txt");
    fs::create_symlink(sandbox_.folder() / "elsewhere/job.txt", in / "job2.txt");
    ASSERT_EQ(::mkfifo((in / "job3.txt").c_str(), 0600), 0);
    fs::create_directory(in / "job4.txt");
    fs::create_hard_link(sandbox_.folder() / "config.ini", in / "job6.txt");
    for (const char* name : {"in/job1.txt", "in/job6.txt"})
        EXPECT_FALSE(FileBillLoader(sandbox_.path(name)).hasData()) << name;

    createListener();
    for (const std::string name : {"job1", "job2", "job3", "job4"})
        expectRefusedBill(name + ".txt");
    EXPECT_EQ(processNextBill(), "job5.txt");
    expectRefusedBill("job6.txt");
    runAWhile();
    EXPECT_TRUE(bills_.empty());
    for (const std::string name : {"job1", "job2", "job3", "job4", "job6"}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(in / (name + ".txt")))) << name;
        EXPECT_TRUE(fs::exists(fs::symlink_status(in / (name + ".err")))) << name;
    }
    EXPECT_EQ(fs::read_symlink(in / "job1.err"), "../config.ini");
    EXPECT_EQ(sandbox_.read("config.ini"), secret);
}

TEST_F(JobFiles, UnreadableJobIsReportedOnceAndPutAside)
{
    sandbox_.write("blocek.txt", kJob);
    fs::permissions(sandbox_.folder() / "blocek.txt", fs::perms::none);
    fs::permissions(sandbox_.folder(), fs::perms::all);
    const test::OrdinaryFileUser user;
    createListener();
    expectRefusedBill("blocek.txt");
    runAWhile();
    EXPECT_TRUE(bills_.empty());
    EXPECT_FALSE(sandbox_.exists("blocek.txt"));
    EXPECT_TRUE(sandbox_.exists("blocek.err"));

    sandbox_.write("blocek.txt", "\033x\033e");
    EXPECT_EQ(processNextBill(), "\033x\033e");
}

TEST_F(JobFiles, UnreadableJobThatCannotBeRenamedIsReportedOnceAndPassedBy)
{
    takePrefixedJobsFrom("in");
    sandbox_.write("in/job1.txt", kJob);
    sandbox_.write("in/job2.txt", "job2.txt");
    const fs::path in = sandbox_.folder() / "in";
    fs::permissions(in / "job1.txt", fs::perms::none);
    fs::permissions(in,
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(sandbox_.folder(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    {
        const test::OrdinaryFileUser user;
        createListener();
        expectRefusedBill("job1.txt");
        const auto held = nextBill();  // Its lock keeps it from being offered again.
        EXPECT_EQ(held->text(), "job2.txt");
        runAWhile();
        EXPECT_TRUE(bills_.empty());
        listener_.reset();
    }
    fs::permissions(in, fs::perms::owner_all);
    EXPECT_TRUE(sandbox_.exists("in/job1.txt"));
}

TEST_F(JobFiles, StoppedListenerDeliversOnlyOnRequest)
{
    sandbox_.config().deas = sandbox_.config().timerListener.deas = true;
    createListener();
    listener_->stop();

    sandbox_.write("blocek.txt", kJob);
    runAWhile();
    EXPECT_TRUE(bills_.empty());
    EXPECT_EQ(dynamic_cast<DeasBillLoader&>(*listener_->nextLoader()).data(), kJob);

    listener_->start();
    EXPECT_EQ(nextBill()->data(), kJob);
}

TEST_F(JobFiles, StaleJobIsRemovedOnlyWhenSoConfigured)
{
    sandbox_.write("blocek.txt", kJob);
    for (const bool billDelete : {false, true}) {
        sandbox_.config().billDelete = billDelete;
        removeStaleJob(sandbox_.config());
        EXPECT_EQ(sandbox_.exists("blocek.txt"), !billDelete);
    }
}

TEST_F(JobFiles, TerminateFileEndsTheProgram)
{
    createListener();
    sandbox_.write("terminate", "");
    runUntil([this] { return !errors_.empty(); });
    EXPECT_EQ(errors_.front(), (test::Coded{-1103, "Aplikácia ukončená z dôvodu terminate súboru"_cp1250}));
    EXPECT_FALSE(sandbox_.exists("terminate"));
}

}  // namespace
}  // namespace nolta::qm3100::dal
