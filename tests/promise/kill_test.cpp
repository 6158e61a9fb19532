#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <fmt/core.h>
#include <gmock/gmock.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "foundation/base64.h"
#include "foundation/text.h"
#include "promise/audit.h"
#include "promise/console_process.h"
#include "support/sealed_marker.h"
#include "support/source_tree.h"

namespace nolta::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using std::chrono::steady_clock;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

/// Changes no rate, but has "config.ini" saved.
const std::string kSavingJob = "\033+d23\r19\r0\r5\r20\r10\r0\r\033e";

/// The POS's question for the record of the last document.
const std::string kLastDocumentQuestion = "\033I\033e";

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

/// A moment on the road of a sale, between two steps that outlast the process: the printer keeps silent from there
/// until the kill, or the program waits for the sales database, which another program has locked.
struct Moment {
    const char* name;
    bool isOffline;
    sim::PrinterFault silence;
    const char* told;         ///< What the operator is told at the next start, after the UID if there is one.
    bool locksSales = false;  ///< In place of the silence.
    bool isPrinted = false;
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

/// Kills the program once at a chosen moment of a sale, starts it again, and then sells once more.
class KillingOnce : protected Till {
protected:
    explicit KillingOnce(sim::PrinterFamily family = sim::PrinterFamily::Px2100,
                         sim::JobListener listener = sim::JobListener::Folder, sim::IniSettings settings = {})
        : Till({.printer = family, .listener = listener, .settings = withLongTimeout(std::move(settings))}),
          listener_(listener)
    {
        server().setClock([] { return std::time(nullptr); });
        std::filesystem::copy(builtFile("rk3100-console"), sandbox.folder());
    }

    /// The server's answer may wait for a kill.
    static sim::IniSettings withLongTimeout(sim::IniSettings settings)
    {
        settings["EET"].insert({"responseTimeout", "60000"});
        return settings;
    }

    /// Hands the sale over to a running program, and kills it once `isTheMoment` holds.
    void sellUntil(const Sale& sale, const std::function<void()>& prepare, const std::function<bool()>& isTheMoment)
    {
        {
            ConsoleProcess console(sandbox);
            waitUntil([&] { return console.isReady(); });
            prepare();
            handOver(sale);
            waitUntil(isTheMoment);
        }
        connection_.reset();  // The kill has cut it.
    }

    /// Over TCP the POS asks for the outcome at once, since a document gets no answer of its own.
    void handOver(const Sale& sale)
    {
        if (listener_ == sim::JobListener::Folder)
            return sale.handOver(sandbox);
        connection_.emplace(PosConnection::toPort(shop.listenerPort()));
        connection_->send(sale.job + kLastDocumentQuestion);
    }

    /// Waits until the job is done, and reads its result as the POS does: over TCP from the answer to ESC I, on the
    /// job's connection or else on a new one, as well as from "info.txt".
    void readResult(Sale& sale)
    {
        if (listener_ == sim::JobListener::Folder) {
            waitUntil([&] { return !sandbox.exists("blocek.txt"); });
            return sale.readResult(sandbox);
        }
        if (!connection_) {
            connection_.emplace(PosConnection::toPort(shop.listenerPort()));
            connection_->send(kLastDocumentQuestion);
        }
        std::string answer;
        waitUntil([&] { return (answer += connection_->take()).ends_with('\003'); });
        connection_.reset();
        sale.readResult(sandbox);
        sale.readAnswer(answer);
    }

    /// What the operator was told in that run, in UTF-8.
    std::string startAgain()
    {
        const std::size_t start = sandbox.read(ConsoleProcess::kOutputFile).size();
        ConsoleProcess console(sandbox);
        waitUntil([&] { return console.isReady(); });
        return sandbox.read(ConsoleProcess::kOutputFile).substr(start);
    }

    /// Starts the program again after the kill, then once more, and sells once more.
    Sale recover(Sale& killed)
    {
        server().setFault(sim::EkasaFault::none());
        printer().clearFaults();
        {
            const std::size_t start = sandbox.read(ConsoleProcess::kOutputFile).size();
            ConsoleProcess console(sandbox);
            waitUntil([&] { return console.isReady(); });
            killed.told = sandbox.read(ConsoleProcess::kOutputFile).substr(start);
            readResult(killed);
        }
        ConsoleProcess console(sandbox);
        waitUntil([&] { return console.isReady(); });
        Sale again = killed;
        again.info.clear();
        again.answer.clear();
        readResult(again);
        EXPECT_EQ(again.info, killed.info) << "A start that settles nothing changed what the POS reads.";
        EXPECT_EQ(again.answer, killed.answer) << "A start that settles nothing changed what the POS reads.";
        Sale next(2);
        handOver(next);
        readResult(next);
        return next;
    }

    bool holds(std::string_view command, std::string_view name)
    {
        return std::ranges::any_of(chdu().records(command),
                                   [&](const auto& record) { return contains(record.data, name); });
    }

    /// No number that eKasa holds was given to two documents.
    void expectNoNumberTwice()
    {
        std::map<std::string, std::set<std::string>> idsByNumber;
        for (const sim::EkasaRequest& request : server().requests()) {
            if (!request.id.empty())
                idsByNumber[documentNumber(request)].insert(request.id);
        }
        for (const auto& [number, ids] : idsByNumber)
            EXPECT_THAT(ids, testing::SizeIs(1)) << number << " was registered for two documents";
    }

    /// Each number that eKasa holds is in the CHDU once, and in the books once.
    void expectEveryRegistrationKept()
    {
        std::set<std::string> registered;
        for (const sim::EkasaRequest& request : server().requests()) {
            if (!request.id.empty())
                registered.insert(documentNumber(request));
        }
        for (const std::string& number : registered) {
            const auto records = std::ranges::count_if(chdu().records("X"), [&](const sim::ChduRecord& record) {
                return (record.command == "XO" || record.command == "XN") && documentNumber(record) == number;
            });
            EXPECT_EQ(records, 1) << number;
            EXPECT_THAT(sales("SELECT id FROM Receipt WHERE uniqueNumber = '" + number + "'"), testing::SizeIs(1))
                << number;
        }
    }

    /// Kills the program in the sale's exchange, once the server has registered it and before its answer leaves.
    void killInTheExchange(const Sale& sale)
    {
        holdAnswers();
        sellUntil(
            sale, [] {}, [&] { return held_ == 1; });
        release();
        server().setObserver({});
    }

    /// Whether the start sent the killed sale's request again (same OKP, the next SendingCount), the CHDU recorded it,
    /// and the next sale took another number.
    testing::AssertionResult isSentAgainAtTheStart(const Sale& killed)
    {
        const std::vector<sim::EkasaRequest> requests = server().requests();
        if (requests.size() != 3)  // The sale, its settling at the start, and the next sale.
            return testing::AssertionFailure() << requests.size() << " requests";
        if (requests[1].okp != requests[0].okp || requests[1].header.at("SendingCount") != "2")
            return testing::AssertionFailure() << "The start sent another request";
        if (documentNumber(requests[2]) == documentNumber(requests[0]))
            return testing::AssertionFailure() << "The next sale took the number " << documentNumber(requests[0]);
        if (!holds("XO", killed.name))
            return testing::AssertionFailure() << "The CHDU lacks it";
        return testing::AssertionSuccess();
    }

    /// Holds each answer back until `release`: the server has registered the document, and sent no answer yet.
    void holdAnswers()
    {
        server().setObserver([this](const sim::EkasaRequest&) {
            const int mine = ++held_;
            while (released_ < mine)
                std::this_thread::sleep_for(1ms);
        });
    }
    void release() { released_ = held_.load(); }

    std::atomic<int> held_ = 0;
    std::atomic<int> released_ = 0;

private:
    const sim::JobListener listener_;
    std::optional<PosConnection> connection_;  ///< The POS's, over TCP.
};

class KillingAtAMoment : public testing::TestWithParam<Moment>, protected KillingOnce {};

TEST_P(KillingAtAMoment, LeavesTheSaleWholeAndThePosToldThatItStands)
{
    const Moment& moment = GetParam();
    Sale sale(1);
    std::optional<SalesLock> lock;
    const std::string record = moment.silence.at.substr(2, 2);
    sellUntil(
        sale,
        [&] {
            server().setFault(moment.isOffline ? sim::EkasaFault::unreachable() : sim::EkasaFault::none());
            if (moment.locksSales)
                lock.emplace(sandbox.folder() / "Sales" / "sales.db");
            else
                printer().inject(moment.silence);
        },
        [&] {
            if (moment.silence.moment == sim::PrinterFault::AfterActing)
                return holds(record, sale.name);
            return printer().count(moment.silence.at) > moment.silence.skip;
        });
    lock.reset();
    const Sale next = recover(sale);
    const std::string number = documentNumber(server().requests().at(0));
    EXPECT_THAT(startAgain(), Not(HasSubstr("dokladu " + number)));  // Nor is it booked again.

    const Audit audit(*this);
    EXPECT_EQ(audit.judge(sale), moment.isPrinted ? Fate::Stands : Fate::InDoubt);  // In doubt only for want of paper.
    EXPECT_FALSE(sale.failed);
    ASSERT_THAT(sale.info, testing::Not(testing::IsEmpty()));
    EXPECT_EQ(sale.info.at(0), "1") << "The POS must not send again a sale that stands.";
    EXPECT_EQ(audit.judge(next), Fate::Stands);
    audit.checkBooks();
    audit.checkClosures();
    expectNoNumberTwice();

    const std::vector<sim::EkasaRequest> registered = server().requests();
    ASSERT_THAT(registered, testing::SizeIs(2));
    const std::string uid = moment.isOffline ? "" : " (UID " + registered[0].id + ")";
    EXPECT_THAT(sale.told, HasSubstr("Program sa skončil počas spracovania dokladu " + number));
    EXPECT_THAT(sale.told, HasSubstr("Doklad platí" + uid + moment.told + " Neposielajte znova."));
}

constexpr char kBookedNotPrinted[] = " a bol doplnený do uzávierok. Nebol vytlačený.";
constexpr char kOfflineBookedNotPrinted[] = " ako offline doklad a bol doplnený do uzávierok. Nebol vytlačený.";

// In the order of the road: the answer has been read, the CHDU has recorded it, the books are locked, it has gone to
// paper.
const Moment kMoments[] = {
    {"Answered", false, {.at = "W XO"}, kBookedNotPrinted},
    {"AnsweredOffline", true, {.at = "W XN"}, kOfflineBookedNotPrinted},
    {"Registered", false, {.moment = sim::PrinterFault::AfterActing, .at = "W XO"}, kBookedNotPrinted},
    {"Offline", true, {.moment = sim::PrinterFault::AfterActing, .at = "W XN"}, kOfflineBookedNotPrinted},
    {"SalesLocked", false, {.moment = sim::PrinterFault::AfterActing, .at = "W XO"}, kBookedNotPrinted, true},
    {"Printed",
     false,
     {.moment = sim::PrinterFault::AfterActing, .at = "W BT", .skip = 1},
     " a v uzávierkach je. Bol vytlačený.",
     false,
     true},
};

INSTANTIATE_TEST_SUITE_P(, KillingAtAMoment, testing::ValuesIn(kMoments),
                         [](const auto& test) { return std::string(test.param.name); });

class KillingWhileTheBooksAreLocked : public testing::Test, protected KillingOnce {
protected:
    std::string outputSince(std::size_t start) const { return sandbox.read(ConsoleProcess::kOutputFile).substr(start); }
};

TEST_F(KillingWhileTheBooksAreLocked, TheRestartGoesOnAndBooksTheSaleOnceTheLockIsGone)
{
    Sale sale(1);
    std::optional<SalesLock> lock;
    sellUntil(
        sale, [&] { lock.emplace(sandbox.folder() / "Sales" / "sales.db"); }, [&] { return holds("XO", sale.name); });
    {
        const std::size_t start = sandbox.read(ConsoleProcess::kOutputFile).size();
        ConsoleProcess console(sandbox);
        waitUntil([&] { return console.isReady(); });  // While the other program still holds the books.
        sale.told = outputSince(start);
        sale.readResult(sandbox);
        EXPECT_THAT(sale.told, HasSubstr("Do uzávierok sa doplní sám, hneď ako to databáza predaja dovolí."));
        lock.reset();
        waitUntil([&] { return contains(outputSince(start), "bol doplnený do uzávierok"); });
    }
    Sale restarted(0);  // A start that has nothing left to settle, and then the next sale.
    const Sale next = recover(restarted);
    EXPECT_THAT(restarted.told, Not(HasSubstr("Program sa skončil")));

    const Audit audit(*this);
    EXPECT_EQ(audit.judge(next), Fate::Stands);
    EXPECT_EQ(audit.judge(sale), Fate::InDoubt);  // Only for want of paper: it stands, and the POS was told so.
    EXPECT_FALSE(sale.failed);
    EXPECT_EQ(sale.info.at(0), "1");
    audit.checkBooks();
    audit.checkClosures();
}

/// Milliseconds between the moment when eKasa's answer leaves the server and the kill: the program may not have read
/// it yet, or not kept it, or not yet have gone on.
class KillingAfterTheAnswer : public testing::TestWithParam<int>, protected KillingOnce {};

TEST_P(KillingAfterTheAnswer, LeavesOneWholeDocumentOrANoticeOfDoubt)
{
    Sale sale(1);
    std::atomic<bool> isAnswered = false;
    std::optional<steady_clock::time_point> killAt;
    sellUntil(
        sale, [&] { server().setObserver([&](const sim::EkasaRequest&) { isAnswered = true; }); },
        [&] {
            if (isAnswered && !killAt)
                killAt = steady_clock::now() + std::chrono::milliseconds(GetParam());
            return killAt && steady_clock::now() >= *killAt;
        });
    server().setObserver({});
    const Sale next = recover(sale);

    const Audit audit(*this);
    std::ignore = audit.judge(sale);
    EXPECT_EQ(audit.judge(next), Fate::Stands);
    audit.checkBooks();
    audit.checkClosures();
    // Whatever the program had kept, the server holds the sale: it stands, under one number, and the POS is told so.
    // One whose answer was not kept was sent again at the start.
    EXPECT_TRUE(holds("XO", sale.name)) << sale.told;
    EXPECT_TRUE(!sale.failed && !sale.info.empty() && sale.info.at(0) == "1") << sale.told;
    expectNoNumberTwice();
    expectEveryRegistrationKept();
    const bool isSentAgain = server().requests().size() > 2;
    fmt::print("{} ms after the answer: {}\n", GetParam(), isSentAgain ? "sent again at the start" : "kept");
}

/// The program dies while eKasa has registered the sale and its answer has not yet left. With `killsRestart`, the
/// restart dies the same way while it sends the sale again. The plain restart that follows settles it. Over TCP the
/// kill also cuts the POS's connection, so it asks for the outcome on a new one.
class KillingInTheExchange : public testing::TestWithParam<std::tuple<sim::JobListener, bool>>, protected KillingOnce {
protected:
    KillingInTheExchange() : KillingOnce(sim::PrinterFamily::Px2100, std::get<0>(GetParam())) {}
};

TEST_P(KillingInTheExchange, LeavesTheNumberToTheOneDocumentThatEKasaHolds)
{
    const bool killsRestart = std::get<1>(GetParam());
    Sale sale(1);
    holdAnswers();
    sellUntil(
        sale, [] {}, [&] { return held_ == 1; });
    release();
    if (killsRestart) {
        const ConsoleProcess console(sandbox);
        waitUntil([&] { return held_ == 2; });
    }
    release();
    server().setObserver({});
    const Sale next = recover(sale);
    const std::string number = documentNumber(server().requests().at(0));
    EXPECT_THAT(startAgain(), Not(HasSubstr("dokladu " + number)));

    const std::vector<sim::EkasaRequest> requests = server().requests();
    const std::size_t sendings = killsRestart ? 3 : 2;
    ASSERT_THAT(requests, testing::SizeIs(sendings + 1));
    for (std::size_t i = 0; i < sendings; ++i) {
        EXPECT_EQ(requests[i].okp, requests[0].okp);
        EXPECT_EQ(requests[i].header.at("SendingCount"), std::to_string(i + 1));
    }
    EXPECT_FALSE(sale.failed);
    ASSERT_THAT(sale.info, Not(testing::IsEmpty()));
    EXPECT_EQ(sale.info.at(0), "1");
    EXPECT_EQ(sale.info.at(1), requests[0].id);
    if (std::get<0>(GetParam()) == sim::JobListener::Tcp) {
        EXPECT_EQ(sale.answer, sale.info);
    }
    EXPECT_THAT(sale.told, HasSubstr("Program sa skončil počas spracovania dokladu " + number));
    EXPECT_THAT(sale.told, HasSubstr("Doklad platí (UID " + requests[0].id + ")" + kBookedNotPrinted));

    const Audit audit(*this);
    EXPECT_EQ(audit.judge(sale), Fate::InDoubt);  // Only for want of paper: it stands, and the POS was told so.
    EXPECT_EQ(audit.judge(next), Fate::Stands);
    audit.checkBooks();
    audit.checkClosures();
    expectNoNumberTwice();
    expectEveryRegistrationKept();
}

class KillingInTheExchangeInTestMode : public testing::Test, protected KillingOnce {
protected:
    KillingInTheExchangeInTestMode()
        : KillingOnce(sim::PrinterFamily::Px2100, sim::JobListener::Folder, {{"PRINTER", {{"test", "1"}}}})
    {}
};

/// A test receipt takes its number from the CHDU as any other, so the start settles it as any other.
TEST_F(KillingInTheExchangeInTestMode, LeavesTheNumberToTheTestReceiptThatEKasaHolds)
{
    Sale sale(1);
    killInTheExchange(sale);
    const Sale next = recover(sale);

    const std::vector<sim::EkasaRequest> requests = server().requests();
    ASSERT_TRUE(isSentAgainAtTheStart(sale));
    EXPECT_EQ(requests[0].data.at("ReceiptType"), "ND");
    EXPECT_EQ(sale.info.at(0), "1");
    EXPECT_THAT(sale.told, HasSubstr("Doklad platí (UID " + requests[0].id + ") ako testovací doklad"));
    EXPECT_THAT(sales("SELECT uniqueNumber FROM Receipt"), testing::IsEmpty());  // Test receipts are never booked.
    expectNoNumberTwice();
}

/// As "TcpOnce" or "FolderAndInTheRestartsOwn".
std::string exchangeName(const testing::TestParamInfo<std::tuple<sim::JobListener, bool>>& test)
{
    return std::string(std::get<0>(test.param) == sim::JobListener::Tcp ? "Tcp" : "Folder") +
           (std::get<1>(test.param) ? "AndInTheRestartsOwn" : "Once");
}

INSTANTIATE_TEST_SUITE_P(, KillingInTheExchange,
                         testing::Combine(testing::Values(sim::JobListener::Folder, sim::JobListener::Tcp),
                                          testing::Bool()),
                         exchangeName);

INSTANTIATE_TEST_SUITE_P(, KillingAfterTheAnswer, testing::Values(0, 1, 2, 5, 10, 20, 50, 100),
                         [](const auto& test) { return std::to_string(test.param) + "ms"; });

/// A PX3100 keeps its documents itself: what it holds as its last one after the restart decides. The program dies
/// while it waits for the printer to tell of the job, which it has taken or not.
class KillingAPx3100 : public testing::TestWithParam<bool>, protected KillingOnce {
protected:
    KillingAPx3100() : KillingOnce(sim::PrinterFamily::Px3100) {}

    std::vector<sim::Px3100Document> documents() { return dynamic_cast<sim::Px3100&>(printer()).documents(); }
};

TEST_P(KillingAPx3100, TellsThePosAndTheOperatorWhatThePrinterHolds)
{
    const bool isTaken = GetParam();
    Sale first(0);
    Sale sale(1);
    sellUntil(
        first, [] {}, [&] { return !sandbox.exists("blocek.txt"); });
    const std::string before = documents().back().billNumber();
    int queries = 0;
    sellUntil(
        sale,
        [&] {
            if (!isTaken)
                printer().inject({.at = "ESC b"});
            printer().inject({.at = "ESC I"});
            queries = printer().count("ESC I");
        },
        [&] { return printer().count("ESC I") > queries; });
    const Sale next = recover(sale);

    const Audit audit(*this);
    std::ignore = audit.judge(sale);
    EXPECT_EQ(audit.judge(next), Fate::Stands);
    ASSERT_THAT(sale.info, Not(testing::IsEmpty()));
    if (isTaken) {
        EXPECT_FALSE(sale.failed);
        EXPECT_EQ(sale.info.at(0), "1");
        EXPECT_THAT(sale.told, HasSubstr("Tlačiareň ho prijala ako doklad " + documents().at(1).billNumber() +
                                         ". Neposielajte znova."));
    } else {
        EXPECT_TRUE(sale.failed);
        EXPECT_EQ(sale.info.at(0), "-999");  // Not in doubt: the POS may send it again.
        EXPECT_THAT(sale.told, HasSubstr("Tlačiareň ho neprijala, jej posledný doklad je stále " + before + "."));
    }
}

INSTANTIATE_TEST_SUITE_P(, KillingAPx3100, testing::Bool(),
                         [](const auto& test) { return test.param ? "Taken" : "NotTaken"; });

void removeMarker(const Sandbox& sandbox)
{
    std::filesystem::remove(sandbox.folder() / "pending.ini");
}

void removeMarkerAndJob(const Sandbox& sandbox)
{
    removeMarker(sandbox);
    std::filesystem::remove(sandbox.folder() / "blocek.txt");
}

class KillingAPx3100ThenLosingTheMarker : public testing::TestWithParam<sim::JobListener>, protected KillingOnce {
protected:
    KillingAPx3100ThenLosingTheMarker() : KillingOnce(sim::PrinterFamily::Px3100, GetParam()) {}
};

/// The printer has taken the sale, and the marker and its job are gone: what the printer holds as its last document
/// decides all the same, and every channel names it.
TEST_P(KillingAPx3100ThenLosingTheMarker, GivesThePosTheDocumentThatThePrinterTook)
{
    Sale first(0);
    Sale sale(1);
    {
        ConsoleProcess console(sandbox);
        waitUntil([&] { return console.isReady(); });
        handOver(first);
        readResult(first);
    }
    int queries = 0;
    sellUntil(
        sale,
        [&] {
            printer().inject({.at = "ESC I"});
            queries = printer().count("ESC I");
        },
        [&] { return printer().count("ESC I") > queries; });
    removeMarkerAndJob(sandbox);

    const Sale next = recover(sale);
    const auto documents = dynamic_cast<sim::Px3100&>(printer()).documents();
    ASSERT_THAT(documents, testing::SizeIs(3));
    EXPECT_FALSE(sale.failed);
    ASSERT_THAT(sale.info, Not(testing::IsEmpty()));
    EXPECT_EQ(sale.info.at(0), "1");
    EXPECT_EQ(sale.info.at(3), documents[1].billNumber());
    if (GetParam() == sim::JobListener::Tcp) {  // The file ends in ETX, as the printer's answer does.
        EXPECT_EQ(sale.answer, std::vector(sale.info.begin(), sale.info.end() - 1));
    }
    EXPECT_THAT(sale.told, HasSubstr("Tlačiareň ho prijala ako doklad " + documents[1].billNumber() + "."));
    EXPECT_EQ(Audit(*this).judge(next), Fate::Stands);
}

INSTANTIATE_TEST_SUITE_P(, KillingAPx3100ThenLosingTheMarker,
                         testing::Values(sim::JobListener::Folder, sim::JobListener::Tcp),
                         [](const auto& test) { return test.param == sim::JobListener::Tcp ? "Tcp" : "Folder"; });

/// What lies in the marker's place at the start, instead of the marker that the kill left: `forged` is that marker as
/// another account would make it, naming a file of its choice as the job file.
struct Tampering {
    const char* name;
    std::function<void(const Sandbox& sandbox, const std::string& forged, const std::string& own)> tamper;
};

void PrintTo(const Tampering& tampering, std::ostream* out)
{
    *out << tampering.name;
}

const Tampering kTamperings[] = {
    {"ForgedByAnotherAccount",
     [](const Sandbox& sandbox, const std::string& forged, const std::string&) {
         sandbox.write("pending.ini", forged);
         ASSERT_EQ(::chown((sandbox.folder() / "pending.ini").c_str(), 65534, 65534), 0);
     }},
    {"Emptied",
     [](const Sandbox& sandbox, const std::string&, const std::string&) { sandbox.write("pending.ini", ""); }},
    {"ZeroFilled", [](const Sandbox& sandbox, const std::string&,
                      const std::string& own) { sandbox.write("pending.ini", std::string(own.size(), '\0')); }},
    {"CutInItsFirstBytes", [](const Sandbox& sandbox, const std::string&,
                              const std::string& own) { sandbox.write("pending.ini", own.substr(20)); }},
    {"RandomBytes",
     [](const Sandbox& sandbox, const std::string&, const std::string& own) {
         std::mt19937 random(5);
         std::string bytes(own.size(), ' ');
         std::ranges::generate(bytes, [&] { return static_cast<char>(random()); });
         sandbox.write("pending.ini", bytes);
     }},
};

class KillingUnderAMarkerNotTheTills : public testing::TestWithParam<Tampering>, protected KillingOnce {};

/// The CHDU, not the marker, tells that the sale stands: its job file, which registers just what the CHDU holds, is
/// that sale's, and is booked and done. The file that the forged marker names is left alone.
TEST_P(KillingUnderAMarkerNotTheTills, FinishesTheSaleThatTheChduHoldsAndTouchesNoOtherFile)
{
    Sale sale(1);
    sellUntil(
        sale, [&] { printer().inject({.moment = sim::PrinterFault::AfterActing, .at = "W XO"}); },
        [&] { return holds("XO", sale.name); });
    std::string own = sandbox.read("pending.ini");
    ASSERT_THAT(own, HasSubstr("messages="));  // With the server's answer, for a number that the CHDU holds.
    const std::filesystem::path job = sandbox.folder() / "blocek.txt";
    const std::filesystem::path victim = sandbox.folder() / "victim.txt";
    std::filesystem::copy_file(job, victim);  // A copy, with its time: no other file can tell it from the job.
    std::filesystem::last_write_time(victim, std::filesystem::last_write_time(job));
    std::string forged = own;
    const std::size_t at = forged.find("\nfile=") + 6;
    forged.replace(at, forged.find('\n', at) - at, base64Encode(sandbox.path("victim.txt")));
    GetParam().tamper(sandbox, sealedMarker(forged), own);

    const Sale next = recover(sale);
    const std::vector<sim::EkasaRequest> requests = server().requests();
    ASSERT_THAT(requests, testing::SizeIs(2));  // The sale, and the next: nothing was sent twice.
    EXPECT_THAT(sale.told, AllOf(HasSubstr("pending.ini"), HasSubstr("Doklad platí (UID " + requests[0].id + ")")));
    EXPECT_FALSE(sale.failed);
    ASSERT_THAT(sale.info, Not(testing::IsEmpty()));
    EXPECT_EQ(sale.info.at(0), "1");
    EXPECT_EQ(sale.info.at(3), documentNumber(requests[0]));
    EXPECT_EQ(sandbox.read("victim.txt"), sale.job);
    expectNoNumberTwice();
    const Audit audit(*this);
    std::ignore = audit.judge(sale);
    EXPECT_EQ(audit.judge(next), Fate::Stands);
    audit.checkBooks();
    audit.checkClosures();
}

INSTANTIATE_TEST_SUITE_P(, KillingUnderAMarkerNotTheTills, testing::ValuesIn(kTamperings),
                         [](const auto& test) { return std::string(test.param.name); });

/// What a disk or an editor may leave of the marker that a kill in the exchange left: `own`.
const Tampering kDamages[] = {
    {"ADigitChanged",
     [](const Sandbox& sandbox, const std::string&, std::string own) {
         own[own.find("number=") + 7] ^= 1;
         sandbox.write("pending.ini", own);
     }},
    {"ZeroFilled", [](const Sandbox& sandbox, const std::string&,
                      const std::string& own) { sandbox.write("pending.ini", std::string(own.size(), '\0')); }},
    {"Cut", [](const Sandbox& sandbox, const std::string&,
               const std::string& own) { sandbox.write("pending.ini", own.substr(0, own.size() / 2)); }},
    {"RandomBytes",
     [](const Sandbox& sandbox, const std::string&, const std::string& own) {
         std::mt19937 random(7);
         std::string bytes(own.size(), ' ');
         std::ranges::generate(bytes, [&] { return static_cast<char>(random()); });
         sandbox.write("pending.ini", bytes);
     }},
    {"WithoutAChecksum", [](const Sandbox& sandbox, const std::string&,
                            const std::string& own) { sandbox.write("pending.ini", own.substr(own.find('\n') + 1)); }},
};

class KillingInTheExchangeUnderADamagedMarker : public testing::TestWithParam<Tampering>, protected KillingOnce {};

/// The marker is set aside, and the message store tells of the sale in its place: the start settles it with eKasa,
/// and the CHDU records it before the next sale takes a number.
TEST_P(KillingInTheExchangeUnderADamagedMarker, LeavesTheNumberToTheDocumentThatEKasaHolds)
{
    Sale sale(1);
    killInTheExchange(sale);
    GetParam().tamper(sandbox, "", sandbox.read("pending.ini"));

    const Sale next = recover(sale);
    const std::vector<sim::EkasaRequest> requests = server().requests();
    ASSERT_TRUE(isSentAgainAtTheStart(sale));
    EXPECT_THAT(sale.told, AllOf(HasSubstr("pending.ini"), HasSubstr("Doklad platí (UID " + requests[0].id + ")")));
    EXPECT_EQ(sale.info.at(0), "1");  // Its job registers what eKasa holds of the request in the store.
    EXPECT_FALSE(sale.failed);

    const Audit audit(*this);
    EXPECT_EQ(audit.judge(sale), Fate::InDoubt);
    EXPECT_EQ(audit.judge(next), Fate::Stands);
    audit.checkBooks();
    expectNoNumberTwice();
}

INSTANTIATE_TEST_SUITE_P(, KillingInTheExchangeUnderADamagedMarker, testing::ValuesIn(kDamages),
                         [](const auto& test) { return std::string(test.param.name); });

class KillingInTheExchangeWithTheMarkerGone : public testing::Test, protected KillingOnce {};

/// The marker is removed after the kill, and the job file with it, so nothing but the message store tells of the sale:
/// the start finds it there, settles it with eKasa, and the CHDU records it before the next sale takes a number.
TEST_F(KillingInTheExchangeWithTheMarkerGone, LeavesTheNumberToTheDocumentThatEKasaHolds)
{
    Sale sale(1);
    killInTheExchange(sale);
    std::filesystem::remove(sandbox.folder() / "pending.ini");
    std::filesystem::remove(sandbox.folder() / "blocek.txt");

    const Sale next = recover(sale);
    const std::vector<sim::EkasaRequest> requests = server().requests();
    ASSERT_TRUE(isSentAgainAtTheStart(sale));
    EXPECT_THAT(sale.told, HasSubstr("Doklad platí (UID " + requests[0].id + ")"));
    EXPECT_EQ(sale.info.at(0), "1");

    const Audit audit(*this);
    EXPECT_EQ(audit.judge(sale), Fate::InDoubt);  // Its sale is missing from the books, as the operator is told.
    EXPECT_EQ(audit.judge(next), Fate::Stands);
    expectNoNumberTwice();
}

/// What becomes of the folder after a kill: files removed or damaged by hand, by another program or by a restore.
struct Loss {
    const char* name;
    std::function<void(const Sandbox& sandbox)> lose;
    bool keepsTheJob = true;    ///< Its job file still waits at the next start.
    bool killsRestart = false;  ///< The restart dies too, in its own sending of the sale.
};

void PrintTo(const Loss& loss, std::ostream* out)
{
    *out << loss.name;
}

/// "YYYYMM" of the month that far from this one.
std::string monthFromNow(int months)
{
    const std::time_t now = std::time(nullptr);
    std::tm day = *std::localtime(&now);
    day.tm_mday = 1;
    day.tm_mon += months;
    std::mktime(&day);
    return fmt::format("{:04}{:02}", day.tm_year + 1900, day.tm_mon + 1);
}

const Loss kLossesInTheExchange[] = {
    {"TheMarkerRemoved", removeMarker},
    {"TheMarkerRemovedAndTheRestartKilled", removeMarker, true, true},
    {"TheMarkerDamagedAndTheRestartKilled",
     [](const Sandbox& sandbox) {
         sandbox.write("pending.ini", std::string(sandbox.read("pending.ini").size(), '\0'));
     },
     true, true},
    {"TheMarkerAndTheJobRemovedBesideTwoLaterMonths",
     [](const Sandbox& sandbox) {
         removeMarkerAndJob(sandbox);
         for (const int ahead : {12, 13})  // As a clock that once ran ahead left them.
             sandbox.write("XML/" + monthFromNow(ahead) + "/xmlLog.txt", "");
     },
     false},
};

class KillingInTheExchangeThenLosing : public testing::TestWithParam<Loss>, protected KillingOnce {};

/// Whatever became of the marker, the message store tells of the sale that eKasa holds: the start settles it under its
/// number, a job file that waits is that sale's and never a new one, and the next sale takes the next number.
TEST_P(KillingInTheExchangeThenLosing, LeavesTheSaleOnceUnderItsNumber)
{
    const Loss& loss = GetParam();
    Sale sale(1);
    killInTheExchange(sale);
    loss.lose(sandbox);
    if (loss.killsRestart) {
        holdAnswers();
        const ConsoleProcess console(sandbox);
        waitUntil([&] { return held_ == 2; });
    }
    release();
    server().setObserver({});

    const Sale next = recover(sale);
    const std::vector<sim::EkasaRequest> requests = server().requests();
    const std::size_t sendings = loss.killsRestart ? 3 : 2;
    ASSERT_THAT(requests, testing::SizeIs(sendings + 1));
    for (std::size_t i = 0; i < sendings; ++i) {
        EXPECT_EQ(requests[i].okp, requests[0].okp);
        EXPECT_EQ(requests[i].header.at("SendingCount"), std::to_string(i + 1));
    }
    const std::string number = documentNumber(requests[0]);
    EXPECT_NE(documentNumber(requests[sendings]), number);
    EXPECT_THAT(sale.told, HasSubstr("Doklad platí (UID " + requests[0].id + ")"));
    EXPECT_FALSE(sale.failed);
    ASSERT_THAT(sale.info, Not(testing::IsEmpty()));
    EXPECT_EQ(sale.info.at(0), "1");
    EXPECT_EQ(sale.info.at(3), number);
    expectNoNumberTwice();
    const Audit audit(*this);
    std::ignore = audit.judge(sale);
    EXPECT_EQ(audit.judge(next), Fate::Stands);
    if (loss.keepsTheJob) {  // Booked from it.
        expectEveryRegistrationKept();
        audit.checkClosures();
    }
}

INSTANTIATE_TEST_SUITE_P(, KillingInTheExchangeThenLosing, testing::ValuesIn(kLossesInTheExchange),
                         [](const auto& test) { return std::string(test.param.name); });

using LossOverListener = std::tuple<Loss, sim::JobListener>;

class KillingOnceTheChduHasTheRecordThenLosing : public testing::TestWithParam<LossOverListener>,
                                                 protected KillingOnce {
protected:
    KillingOnceTheChduHasTheRecordThenLosing() : KillingOnce(sim::PrinterFamily::Px2100, std::get<1>(GetParam())) {}
};

/// The CHDU is ahead of the record of the last document, and nothing else tells of its last receipt: the POS reads
/// that receipt's record on every channel, the operator that it stands, and its job, if one waits, is its own.
TEST_P(KillingOnceTheChduHasTheRecordThenLosing, GivesThePosTheSaleThatStands)
{
    const auto& [loss, listener] = GetParam();
    Sale sale(1);
    sellUntil(
        sale, [&] { printer().inject({.moment = sim::PrinterFault::AfterActing, .at = "W XO"}); },
        [&] { return holds("XO", sale.name); });
    loss.lose(sandbox);

    const Sale next = recover(sale);
    const std::vector<sim::EkasaRequest> requests = server().requests();
    ASSERT_THAT(requests, testing::SizeIs(2));
    const std::string number = documentNumber(requests[0]);
    EXPECT_FALSE(sale.failed);
    ASSERT_THAT(sale.info, Not(testing::IsEmpty()));
    EXPECT_EQ(sale.info.at(0), "1");
    EXPECT_EQ(sale.info.at(3), number);
    if (listener == sim::JobListener::Tcp) {
        EXPECT_EQ(sale.answer, sale.info);
    }
    const char* books = loss.keepsTheJob ? " a bol doplnený do uzávierok." : ", ale chýba v uzávierkach.";
    EXPECT_THAT(sale.told,
                AllOf(HasSubstr("dokladu " + number), HasSubstr("Doklad platí (UID " + requests[0].id + ")" + books)));
    expectNoNumberTwice();
    const Audit audit(*this);
    std::ignore = audit.judge(sale);
    EXPECT_EQ(audit.judge(next), Fate::Stands);
    if (loss.keepsTheJob)
        audit.checkClosures();
}

const Loss kLossesOfTheRecorded[] = {
    {"TheMarkerRemoved", removeMarker},
    {"TheMarkerAndTheJobRemoved", removeMarkerAndJob, false},
};

INSTANTIATE_TEST_SUITE_P(, KillingOnceTheChduHasTheRecordThenLosing,
                         testing::Values(LossOverListener{kLossesOfTheRecorded[0], sim::JobListener::Folder},
                                         LossOverListener{kLossesOfTheRecorded[1], sim::JobListener::Folder},
                                         LossOverListener{kLossesOfTheRecorded[1], sim::JobListener::Tcp}),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) +
                                    (std::get<1>(test.param) == sim::JobListener::Tcp ? "OverTcp" : "");
                         });

class KillingTwiceThenRestoringTheMarker : public testing::Test, protected KillingOnce {
protected:
    /// Kills the program once the CHDU has the sale's record, before it is booked or printed.
    void sellUntilRecorded(const Sale& sale)
    {
        sellUntil(
            sale, [&] { printer().inject({.moment = sim::PrinterFault::AfterActing, .at = "W XO"}); },
            [&] { return holds("XO", sale.name); });
        printer().clearFaults();
    }
};

/// The marker is restored from a copy that an earlier kill left, which names the same job file for an earlier sale:
/// the file that waits now is not that sale's, but the later one's, which the CHDU holds. It is booked and done as
/// that sale's job, and never sold again.
TEST_F(KillingTwiceThenRestoringTheMarker, TakesTheWaitingJobForTheSaleThatTheChduHolds)
{
    Sale earlier(0);
    sellUntilRecorded(earlier);
    const std::string copy = sandbox.read("pending.ini");
    std::ignore = startAgain();
    Sale sale(1);
    sellUntilRecorded(sale);
    sandbox.write("pending.ini", copy);
    ASSERT_EQ(::chmod(sandbox.path("pending.ini").c_str(), 0600), 0);

    const Sale next = recover(sale);
    const std::vector<sim::EkasaRequest> requests = server().requests();
    ASSERT_THAT(requests, testing::SizeIs(3));  // Each sale once.
    EXPECT_FALSE(sale.failed);
    ASSERT_THAT(sale.info, Not(testing::IsEmpty()));
    EXPECT_EQ(sale.info.at(0), "1");
    EXPECT_EQ(sale.info.at(3), documentNumber(requests[1]));
    const Audit audit(*this);
    EXPECT_EQ(audit.judge(sale), Fate::InDoubt);  // Only for want of paper: it stands, and the POS was told so.
    EXPECT_EQ(audit.judge(next), Fate::Stands);
    audit.checkBooks();
    audit.checkClosures();
    expectNoNumberTwice();
}

/// Sets or clears the flag that keeps even the file's owner from removing or renaming it. False where the file system
/// or the account cannot.
bool setImmutable(const std::filesystem::path& path, bool isImmutable)
{
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    bool isSet = file >= 0 && ::ioctl(file, FS_IOC_GETFLAGS, &flags) == 0;
    flags = isImmutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    isSet = isSet && ::ioctl(file, FS_IOC_SETFLAGS, &flags) == 0;
    if (file >= 0)
        ::close(file);
    return isSet;
}

class KillingOnceTheRecordIsWrittenThenLosingTheMarker : public testing::TestWithParam<sim::PrinterFamily>,
                                                         protected KillingOnce {
protected:
    KillingOnceTheRecordIsWrittenThenLosingTheMarker() : KillingOnce(GetParam()) {}
};

/// The record of the last document is written before the job file goes, so that the POS finds it once the file is
/// gone. A kill in between, with the marker then removed, leaves the job waiting while the record tells of its sale:
/// the start takes the file for done, and the sale stands once.
TEST_P(KillingOnceTheRecordIsWrittenThenLosingTheMarker, LeavesTheSaleOnce)
{
    Sale sale(1);
    const std::filesystem::path job = sandbox.folder() / "blocek.txt";
    std::string record;
    bool isHeld = false;
    sellUntil(
        sale, [&] { record = sandbox.exists("lastDocument.ini") ? sandbox.read("lastDocument.ini") : ""; },
        [&] {
            // The program reads the file all the same, but then waits for it to go, after the record.
            if (!isHeld && !(isHeld = setImmutable(job, true)))
                return true;
            return sandbox.exists("lastDocument.ini") && sandbox.read("lastDocument.ini") != record;
        });
    ASSERT_TRUE(setImmutable(job, false)) << "The file system cannot keep a file from being removed.";
    ASSERT_TRUE(std::filesystem::exists(job));
    removeMarker(sandbox);

    const Sale next = recover(sale);
    EXPECT_FALSE(sale.failed);
    ASSERT_THAT(sale.info, Not(testing::IsEmpty()));
    EXPECT_EQ(sale.info.at(0), "1");
    EXPECT_FALSE(std::filesystem::exists(sandbox.folder() / "blocek.err"));
    const Audit audit(*this);
    EXPECT_EQ(audit.judge(sale), Fate::Stands);
    EXPECT_EQ(audit.judge(next), Fate::Stands);
    audit.checkBooks();
    expectNoNumberTwice();
}

INSTANTIATE_TEST_SUITE_P(, KillingOnceTheRecordIsWrittenThenLosingTheMarker,
                         testing::Values(sim::PrinterFamily::Px2100, sim::PrinterFamily::Px3100),
                         [](const auto& test) { return nameOf(test.param); });

/// The books are restored, after a kill, from a copy that another kill left of them: the file and its log, as a backup
/// program that copies both takes them.
class KillingThenRestoringTheBooks : public testing::TestWithParam<bool>, protected KillingOnce {
protected:
    /// And waits until its road is over, so that the kill leaves nothing of it to settle.
    void sell(Sale& sale)
    {
        ConsoleProcess console(sandbox);
        waitUntil([&] { return console.isReady(); });
        handOver(sale);
        readResult(sale);
        waitUntil([&] { return !sandbox.exists("pending.ini") || !contains(sandbox.read("pending.ini"), "[FILE "); });
    }

    void closeTheDay()
    {
        ConsoleProcess console(sandbox);
        waitUntil([&] { return console.isReady(); });
        sandbox.write("blocek.txt", "\033d\033e");
        waitUntil([&] { return !sandbox.exists("blocek.txt"); });
        printer().waitUntilQuiet();
    }

    void copyBooks(const std::filesystem::path& from, const std::filesystem::path& to) const
    {
        std::filesystem::create_directories(to);
        for (const char* name : {"sales.db", "sales.db-wal"}) {
            std::filesystem::remove(to / name);
            if (std::filesystem::exists(from / name))
                std::filesystem::copy_file(from / name, to / name);
        }
        std::filesystem::remove(to / "sales.db-shm");
    }
};

/// Whatever the backup lacks, the start names it, and the next daily closure neither leaves a sale out in silence nor
/// counts one twice under a closure's number again.
TEST_P(KillingThenRestoringTheBooks, NamesWhatTheyLackAndClosesNoDayWithoutIt)
{
    const bool isBeforeTheClosure = GetParam();
    const std::filesystem::path books = sandbox.folder() / "Sales";
    const std::filesystem::path backup = sandbox.folder() / "backup";
    Sale first(1);
    sell(first);
    copyBooks(books, backup);
    if (isBeforeTheClosure)
        closeTheDay();
    Sale last(2);
    sell(last);
    copyBooks(backup, books);

    const std::string told = startAgain();
    const std::string number = last.info.at(3);
    EXPECT_THAT(told, HasSubstr("Doklad " + number + " platí, ale chýba v uzávierkach."));
    if (isBeforeTheClosure) {
        EXPECT_THAT(told, HasSubstr("nemala dennú uzávierku č. 1, ktorú pokladňa vykonala"));
    }
    const std::size_t printed = printer().paper().text().size();
    closeTheDay();
    const std::string closure = printer().paper().text().substr(printed);
    EXPECT_THAT(closure, AllOf(HasSubstr(isBeforeTheClosure ? "Číslo DU: 2" : "Číslo DU: 1"),
                               HasSubstr("V uzávierke chýbajú doklady,\nktoré platia:\n" + number)));
    if (isBeforeTheClosure) {  // The first sale was closed on the first day's closure.
        EXPECT_THAT(closure, Not(HasSubstr("Doklady ")));
    } else {
        EXPECT_THAT(closure, HasSubstr("Doklady                  1"));
    }
    expectNoNumberTwice();
}

/// The start books a sale that was killed once the CHDU had its record, before it holds the books against the CHDU:
/// what they lacked before that sale is named all the same, and listed on the next daily closure.
TEST_P(KillingThenRestoringTheBooks, NamesWhatTheyLackAlsoBeforeASaleThatTheStartBooks)
{
    const std::filesystem::path books = sandbox.folder() / "Sales";
    const std::filesystem::path backup = sandbox.folder() / "backup";
    Sale first(1);
    sell(first);
    copyBooks(books, backup);
    if (GetParam())
        closeTheDay();
    Sale last(2);
    sell(last);
    Sale killed(3);
    sellUntil(
        killed, [&] { printer().inject({.moment = sim::PrinterFault::AfterActing, .at = "W XO"}); },
        [&] { return holds("XO", killed.name); });
    printer().clearFaults();
    copyBooks(backup, books);

    const std::string told = startAgain();
    const std::string number = last.info.at(3);
    EXPECT_THAT(told, AllOf(HasSubstr("Doklad " + number + " platí, ale chýba v uzávierkach."),
                            HasSubstr(" a bol doplnený do uzávierok.")));
    const std::size_t printed = printer().paper().text().size();
    closeTheDay();
    EXPECT_THAT(printer().paper().text().substr(printed), HasSubstr("ktoré platia:\n" + number + "\n"));
    expectNoNumberTwice();
}

INSTANTIATE_TEST_SUITE_P(, KillingThenRestoringTheBooks, testing::Bool(), [](const auto& test) {
    return test.param ? "FromBeforeTheLastClosure" : "FromBeforeTheLastSale";
});

class KillingInTheExchangeThenLosingTheRequest : public testing::Test, protected KillingOnce {};

/// The marker is emptied and the sale's request removed from the store: nothing on the disk tells whether eKasa holds
/// the number that the waiting job took, so its job is in doubt, and no receipt takes a number, also after a restart.
TEST_F(KillingInTheExchangeThenLosingTheRequest, HoldsTheNumbersUntilTheOperatorHasChecked)
{
    Sale sale(1);
    killInTheExchange(sale);
    const std::string number = documentNumber(server().requests().at(0));
    sandbox.write("pending.ini", "");
    std::filesystem::remove(sandbox.folder() / "XML" / ("20" + number.substr(0, 4)) / ("REQ20" + number + ".xml"));

    server().setFault(sim::EkasaFault::none());
    {
        const std::size_t start = sandbox.read(ConsoleProcess::kOutputFile).size();
        ConsoleProcess console(sandbox);
        waitUntil([&] {
            return console.isReady() || contains(sandbox.read(ConsoleProcess::kOutputFile).substr(start), "waiting");
        });
        sale.told = sandbox.read(ConsoleProcess::kOutputFile).substr(start);
        readResult(sale);
    }
    EXPECT_TRUE(sale.failed);
    ASSERT_THAT(sale.info, Not(testing::IsEmpty()));
    EXPECT_EQ(sale.info.at(0), "-10001");
    EXPECT_THAT(sale.told, AllOf(HasSubstr("nič nevedia"), HasSubstr("Ďalší doklad by dostal číslo " + number)));
    for (int start = 0; start < 2; ++start) {
        ConsoleProcess console(sandbox);
        waitUntil([&] { return console.isReady(); });
        Sale next(2 + start);
        handOver(next);
        readResult(next);
        EXPECT_TRUE(next.failed);
        EXPECT_EQ(next.info.at(0), "-1015");
    }
    EXPECT_THAT(server().requests(), testing::SizeIs(1));
}

/// How the sale's own sendings went before the kill, the marker then gone: eKasa registered the sale, but no answer
/// that says so reached the till. The start's sending of it is then refused, and that refusal cannot undo the
/// registration.
struct Doubt {
    const char* name;
    std::vector<sim::EkasaFault> sendings;  ///< The answers to the sale's own sendings, in order.
    bool killsAtTheRecord = false;          ///< Else in the exchange of the last of them, once eKasa has it.
};

void PrintTo(const Doubt& doubt, std::ostream* out)
{
    *out << doubt.name;
}

const sim::EkasaFault kGateway = sim::EkasaFault::afterRegistering(sim::EkasaFault::httpError(504));

const Doubt kDoubts[] = {
    {"Killed", {sim::EkasaFault::none()}},
    {"AGatewayThenKilled", {kGateway, sim::EkasaFault::none()}},
    {"APageThenKilled",
     {sim::EkasaFault::afterRegistering(sim::EkasaFault::httpError(200, "<html/>")), sim::EkasaFault::none()}},
    {"NoIdThenKilled", {sim::EkasaFault::afterRegistering(sim::EkasaFault::noId()), sim::EkasaFault::none()}},
    // The store then holds a refusal of one sending and the doubt of the other, in either order.
    {"CurablyRefusedThenKilled", {sim::EkasaFault::reject(-104), sim::EkasaFault::none()}},
    {"AGatewayThenRefused", {kGateway, sim::EkasaFault::reject(-100)}, true},
};

/// What eKasa says to the start's own sending of the sale.
struct Refusal {
    const char* name;
    sim::EkasaFault answer;
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

const Refusal kRefusals[] = {
    {"Refused100", sim::EkasaFault::reject(-100)},
    {"Refused10", sim::EkasaFault::reject(-10)},
    {"RefusedAsRegistered", sim::EkasaFault::reject(-100, "Doklad s týmto OKP je už zaevidovaný.")},
};

using DoubtTrial = std::tuple<Doubt, Refusal, sim::JobListener>;

class KillingInDoubtWithTheMarkerGone : public testing::TestWithParam<DoubtTrial>, protected KillingOnce {
protected:
    KillingInDoubtWithTheMarkerGone() : KillingOnce(sim::PrinterFamily::Px2100, std::get<2>(GetParam())) {}
};

/// Nothing but the message store tells of the sale. However the start's sending of it is refused, the sale keeps its
/// number, offline, to be sent again with the others; the POS reads that it stands, the operator that eKasa may hold
/// it, and the next sale takes the next number.
TEST_P(KillingInDoubtWithTheMarkerGone, LeavesTheNumberToTheSaleThatEKasaHolds)
{
    const auto& [doubt, refusal, listener] = GetParam();
    Sale sale(1);
    std::atomic<std::size_t> seen = 0;
    std::atomic<bool> isKilled = false;
    sellUntil(
        sale,
        [&] {
            for (std::size_t n = 0; n < doubt.sendings.size(); ++n)
                server().setFaultAt(n + 1, doubt.sendings[n]);
            if (doubt.killsAtTheRecord) {
                printer().inject({.at = "W XN"});
                return;
            }
            server().setObserver([&](const sim::EkasaRequest&) {
                if (++seen == doubt.sendings.size()) {
                    while (!isKilled)
                        std::this_thread::sleep_for(1ms);
                }
            });
        },
        [&] { return doubt.killsAtTheRecord ? printer().count("W XN") > 0 : seen == doubt.sendings.size(); });
    isKilled = true;
    server().setObserver({});
    ASSERT_EQ(server().registeredCount(), 1u);
    std::filesystem::remove(sandbox.folder() / "pending.ini");
    std::filesystem::remove(sandbox.folder() / "blocek.txt");
    server().setFaultAt(1, refusal.answer);

    const Sale next = recover(sale);
    const std::vector<sim::EkasaRequest> requests = server().requests();
    const std::string number = documentNumber(requests.at(0));
    ASSERT_GT(requests.size(), doubt.sendings.size() + 1);
    const sim::EkasaRequest& settling = requests[doubt.sendings.size()];  // The start's, of the same document.
    EXPECT_EQ(settling.okp, requests[doubt.sendings.size() - 1].okp);
    EXPECT_EQ(settling.header.at("SendingCount"), std::to_string(doubt.sendings.size() + 1));
    expectNoNumberTwice();
    EXPECT_TRUE(holds("XN", sale.name)) << sale.told;  // Under its number, to be sent again.
    EXPECT_FALSE(sale.failed);
    ASSERT_THAT(sale.info, Not(testing::IsEmpty()));
    EXPECT_EQ(sale.info.at(0), "1") << "The POS must not send again a sale that eKasa may hold.";
    EXPECT_EQ(sale.info.at(3), number);
    if (listener == sim::JobListener::Tcp) {
        EXPECT_EQ(sale.answer, sale.info);
    }
    EXPECT_THAT(sale.told, AllOf(HasSubstr("Doklad " + number), HasSubstr("skoršie odoslanie mohla zaevidovať"),
                                 HasSubstr(std::to_string(refusal.answer.code)), HasSubstr("Neposielajte znova"),
                                 Not(HasSubstr("poslať znova"))));
    EXPECT_FALSE(next.failed);
    ASSERT_THAT(next.info, Not(testing::IsEmpty()));
    EXPECT_NE(next.info.at(3), number);
}

/// Each doubt once, with each refusal in turn; over TCP, where the POS asks for the outcome with ESC I, the first and
/// the last.
std::vector<DoubtTrial> doubtTrials()
{
    std::vector<DoubtTrial> trials;
    for (std::size_t i = 0; i < std::size(kDoubts); ++i)
        trials.emplace_back(kDoubts[i], kRefusals[i % std::size(kRefusals)], sim::JobListener::Folder);
    trials.emplace_back(kDoubts[0], kRefusals[0], sim::JobListener::Tcp);
    trials.emplace_back(kDoubts[std::size(kDoubts) - 1], kRefusals[0], sim::JobListener::Tcp);
    return trials;
}

std::string doubtTrialName(const testing::TestParamInfo<DoubtTrial>& test)
{
    const auto& [doubt, refusal, listener] = test.param;
    return std::string(doubt.name) + "Then" + refusal.name + (listener == sim::JobListener::Tcp ? "OverTcp" : "");
}

INSTANTIATE_TEST_SUITE_P(, KillingInDoubtWithTheMarkerGone, testing::ValuesIn(doubtTrials()), doubtTrialName);

/// How many starts in a row die while eKasa has registered the offline sale that their batch sent, before its answer
/// leaves.
class KillingInAnOfflineBatch : public testing::TestWithParam<int>, protected KillingOnce {};

/// The CHDU counts a document's sendings by the requests that its record holds, and a kill may come before the latest
/// is added. Each later sending still takes the next SendingCount, so that eKasa never gets two sendings of one
/// document under one count.
TEST_P(KillingInAnOfflineBatch, GivesEachSendingItsOwnCount)
{
    const int kills = GetParam();
    Sale sale(1);
    sellUntil(
        sale, [&] { server().setFault(sim::EkasaFault::unreachable()); },
        [&] { return holds("XN", sale.name) && !sandbox.exists("blocek.txt"); });
    server().setFault(sim::EkasaFault::none());
    holdAnswers();
    for (int kill = 1; kill <= kills; ++kill) {
        const ConsoleProcess console(sandbox);  // Its start sends the offline documents.
        waitUntil([&] { return held_ == kill; });
    }
    release();
    server().setObserver({});
    {
        ConsoleProcess console(sandbox);
        waitUntil([&] { return console.isReady() && chdu().offlineDocuments().empty(); });
    }

    const std::vector<sim::EkasaRequest> requests = server().requests();
    ASSERT_THAT(requests, testing::SizeIs(kills + 1));
    for (int i = 0; i <= kills; ++i) {
        EXPECT_EQ(requests[i].okp, requests[0].okp);
        EXPECT_EQ(requests[i].header.at("SendingCount"), std::to_string(i + 2)) << "The first never left the till.";
    }
    EXPECT_EQ(server().registeredCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(, KillingInAnOfflineBatch, testing::Values(1, 2),
                         [](const auto& test) { return std::to_string(test.param) + "Kills"; });

}  // namespace
}  // namespace nolta::test
