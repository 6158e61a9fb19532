#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <sqlite3.h>

#include "foundation/text.h"
#include "promise/audit.h"
#include "promise/console_process.h"
#include "support/source_tree.h"

namespace nolta::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using std::chrono::steady_clock;
using testing::HasSubstr;
using testing::Not;

/// Changes no rate, but has "config.ini" saved.
const std::string kSavingJob = "\033+d23\r19\r0\r5\r20\r10\r0\r\033e";

const char* nameOf(sim::PrinterFamily family)
{
    return family == sim::PrinterFamily::Px2100 ? "Px2100" : "Px3100";
}

unsigned fromEnvironment(const char* name, unsigned fallback)
{
    const char* value = std::getenv(name);
    return value ? std::stoul(value) : fallback;
}

/// Throws after some minutes.
void waitUntil(const std::function<bool()>& condition)
{
    for (const auto deadline = steady_clock::now() + 2min; !condition(); std::this_thread::sleep_for(200us)) {
        if (steady_clock::now() > deadline)
            throw std::runtime_error("Waited in vain");
    }
}

/// The test is the POS, which outlives the program. Of the till it uses only the folder and the simulators.
class Killing : public testing::TestWithParam<sim::PrinterFamily>, protected Till {
protected:
    Killing() : Till({.printer = GetParam(), .settings = {{"EET", {{"responseTimeout", "60000"}}}}})
    {
        server().setClock([] { return std::time(nullptr); });
        std::filesystem::copy(builtFile("rk3100-console"), sandbox.folder());
    }

    int randomBelow(int limit) { return static_cast<int>(random_() % limit); }

    /// The first run measures how long a sale takes, so that the moments of killing fit the machine.
    void warmUp()
    {
        ConsoleProcess console(sandbox);
        waitUntil([&] { return console.isReady(); });
        sandbox.write("blocek.txt", kSavingJob);
        waitUntil([&] { return isJobGone(); });
        savedSettings_ = settings();

        const auto start = steady_clock::now();
        sellOne();
        sellOne();
        twoSales_ = std::chrono::duration_cast<microseconds>(steady_clock::now() - start);
    }

    void runAndKill()
    {
        const bool isOffline = randomBelow(4) == 0;
        const bool killsStartUp = randomBelow(6) == 0;
        const int permille = randomBelow(1000);
        server().setFault(isOffline ? sim::EkasaFault::unreachable() : sim::EkasaFault::none());
        const int exchanges = printer().count();

        readResultIfDue();
        ConsoleProcess console(sandbox);
        if (killsStartUp)  // Most of it is pauses, so its moments are counted in exchanges.
            return waitUntil([&] { return printer().count() >= exchanges + permille / 40 || console.isReady(); });
        waitUntil([&] { return console.isReady(); });
        const auto end = steady_clock::now() + 2 * twoSales_ * permille / 1000;
        waitUntil([&] {
            if (isJobGone())
                handOverNext();
            return steady_clock::now() >= end;
        });
    }

    void finish()
    {
        server().setFault(sim::EkasaFault::none());
        readResultIfDue();
        ConsoleProcess console(sandbox);
        waitUntil([&] { return console.isReady() && isJobGone(); });
        sellOne();
        collectResult();
    }

    /// Without the password, which is stored with random bytes in it.
    std::string settings() const
    {
        const std::string text = sandbox.read("config.ini");
        std::string kept;
        for (const std::string_view line : split(text, '\n'))
            kept += contains(line, "assword") ? line.substr(0, line.find('=')) : line;
        return kept;
    }

    const unsigned seed_ = fromEnvironment("RK3100_KILL_SEED", 1);
    std::string savedSettings_;
    std::vector<Sale> sales_;

private:
    bool isJobGone() const { return !sandbox.exists("blocek.txt"); }

    void sellOne()
    {
        handOverSale();
        waitUntil([&] { return isJobGone(); });
    }

    void handOverNext()
    {
        if (++jobs_ % 3 != 0)
            return handOverSale();
        collectResult();
        sandbox.write("next", kSavingJob);
        std::filesystem::rename(sandbox.folder() / "next", sandbox.folder() / "blocek.txt");
    }

    void handOverSale()
    {
        collectResult();
        outputStart_ = sandbox.read(ConsoleProcess::kOutputFile).size();
        open_.emplace(static_cast<int>(sales_.size())).handOver(sandbox);
    }

    /// A later start writes the status files anew, so the result is read before that.
    void readResultIfDue()
    {
        if (open_ && isJobGone() && !std::exchange(isResultRead_, true))
            open_->readResult(sandbox);
    }

    void collectResult()
    {
        if (!open_)
            return;
        readResultIfDue();
        isResultRead_ = false;
        const std::string output = sandbox.read(ConsoleProcess::kOutputFile).substr(outputStart_);
        for (const std::string_view line : split(output, '\n')) {
            if (line != "ready" && !contains(line, "Koncove zariadenia"))  // Every start says these.
                open_->told += line;
        }
        sales_.push_back(*std::exchange(open_, std::nullopt));
    }

    std::mt19937 random_{seed_};
    microseconds twoSales_{};
    int jobs_ = 0;
    std::optional<Sale> open_;
    bool isResultRead_ = false;
    std::size_t outputStart_ = 0;
};

TEST_P(Killing, KeepsThePromise)
{
    // A CHDU's key exchange costs every start four seconds.
    const unsigned rounds = fromEnvironment("RK3100_KILL_ROUNDS", GetParam() == sim::PrinterFamily::Px2100 ? 4 : 20);
    SCOPED_TRACE(fmt::format("RK3100_KILL_SEED={} RK3100_KILL_ROUNDS={}", seed_, rounds));
    warmUp();
    for (unsigned round = 0; round < rounds; ++round) {
        runAndKill();
        ASSERT_EQ(settings(), savedSettings_);
    }
    finish();

    const Audit audit(*this);
    std::map<Fate, int> fates;
    for (const Sale& sale : sales_)
        ++fates[audit.judge(sale)];
    EXPECT_EQ(audit.judge(sales_.back()), Fate::Stands);
    audit.checkBooks();
    if (GetParam() == sim::PrinterFamily::Px2100)  // A PX3100 keeps the books itself.
        audit.checkClosures();
    fmt::print("{}: {} kills, {} sales: {} stand, {} refused, {} in doubt\n", nameOf(GetParam()), rounds, sales_.size(),
               fates[Fate::Stands], fates[Fate::Refused], fates[Fate::InDoubt]);
}

INSTANTIATE_TEST_SUITE_P(, Killing, testing::Values(sim::PrinterFamily::Px2100, sim::PrinterFamily::Px3100),
                         [](const auto& test) { return nameOf(test.param); });

/// A moment at which a sale stands in the CHDU: the printer has taken a request, and keeps silent until the kill, or
/// the program waits for the sales database, which another program has locked.
struct Moment {
    const char* name;
    bool isOffline;
    sim::PrinterFault silence;
    const char* record;       ///< The CHDU's record that the request makes.
    const char* told;         ///< What the operator is told at the next start, after the UID if there is one.
    bool locksSales = false;  ///< In place of the silence.
};

/// Another program's exclusive transaction on the sales database, for as long as it lives.
class SalesLock {
public:
    /// The program opens the database only when it first needs it, so the lock may find nothing there yet.
    explicit SalesLock(const std::filesystem::path& path)
    {
        std::filesystem::create_directories(path.parent_path());
        EXPECT_EQ(sqlite3_open(path.c_str(), &handle_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(handle_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    SalesLock(const SalesLock&) = delete;
    SalesLock& operator=(const SalesLock&) = delete;
    ~SalesLock() { sqlite3_close(handle_); }

private:
    sqlite3* handle_ = nullptr;
};

void PrintTo(const Moment& moment, std::ostream* out)
{
    *out << moment.name;
}

class KillingAtAMoment : public testing::TestWithParam<Moment>, protected Till {
protected:
    KillingAtAMoment() : Till({.settings = {{"EET", {{"responseTimeout", "60000"}}}}})
    {
        server().setClock([] { return std::time(nullptr); });
        std::filesystem::copy(builtFile("rk3100-console"), sandbox.folder());
    }

    /// What the operator was told in that run, in UTF-8.
    std::string startAgain()
    {
        const std::size_t start = sandbox.read(ConsoleProcess::kOutputFile).size();
        ConsoleProcess console(sandbox);
        waitUntil([&] { return console.isReady(); });
        return sandbox.read(ConsoleProcess::kOutputFile).substr(start);
    }

    bool holds(std::string_view command, std::string_view name)
    {
        return std::ranges::any_of(chdu().records(command),
                                   [&](const auto& record) { return contains(record.data, name); });
    }
};

TEST_P(KillingAtAMoment, LeavesASaleThatStandsToBeBookedOnceAtTheNextStart)
{
    const Moment& moment = GetParam();
    Sale sale(1);
    {
        ConsoleProcess console(sandbox);
        waitUntil([&] { return console.isReady(); });
        server().setFault(moment.isOffline ? sim::EkasaFault::unreachable() : sim::EkasaFault::none());
        std::optional<SalesLock> lock;
        if (moment.locksSales)
            lock.emplace(sandbox.folder() / "Sales" / "sales.db");
        else
            printer().inject(moment.silence);
        sale.handOver(sandbox);
        waitUntil([&] { return holds(moment.record, sale.name); });
    }
    server().setFault(sim::EkasaFault::none());
    sale.told = startAgain();
    sale.readResult(sandbox);
    EXPECT_THAT(startAgain(), Not(HasSubstr("Program sa skončil")));  // Nor is it booked again.

    const Audit audit(*this);
    EXPECT_EQ(audit.judge(sale), Fate::InDoubt);  // The POS was told that it failed.
    audit.checkBooks();
    audit.checkClosures();
    const std::vector<sim::EkasaRequest> registered = server().requests();
    ASSERT_THAT(registered, testing::SizeIs(1));
    const std::string uid = moment.isOffline ? "" : " (UID " + registered[0].id + ")";
    EXPECT_THAT(sale.told, HasSubstr("Program sa skončil počas spracovania dokladu " + documentNumber(registered[0])));
    EXPECT_THAT(sale.told, HasSubstr("Doklad platí" + uid + moment.told + " Neposielajte znova."));
}

const Moment kMoments[] = {
    {"Registered",
     false,
     {.moment = sim::PrinterFault::AfterActing, .at = "W XO"},
     "XO",
     " a bol doplnený do uzávierok. Nebol vytlačený, vytlačte jeho kópiu."},
    {"Offline",
     true,
     {.moment = sim::PrinterFault::AfterActing, .at = "W XN"},
     "XN",
     " ako offline doklad a bol doplnený do uzávierok. Nebol vytlačený, vytlačte jeho kópiu."},
    {"Printed",
     false,
     {.moment = sim::PrinterFault::AfterActing, .at = "W BT", .skip = 1},
     "BT",
     " a v uzávierkach je. Bol vytlačený."},
    {"SalesLocked", false, {}, "XO", " a bol doplnený do uzávierok. Nebol vytlačený, vytlačte jeho kópiu.", true},
};

INSTANTIATE_TEST_SUITE_P(, KillingAtAMoment, testing::ValuesIn(kMoments),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace nolta::test
