#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <sqlite3.h>

#include "promise/trial.h"
#include "support/file_size_limit.h"

namespace nolta::test {
namespace {

using namespace std::chrono_literals;
using sim::EkasaFault;
using sim::PrinterFamily;
using sim::PrinterFault;
using sim::PrinterLink;
using testing::HasSubstr;

/// A fault that passes is met by an operator who tries again, and one that lasts by an operator who gives up.
enum class Span { Once, Lasting };

/// The circumstances of the sale that meets the fault.
struct Scene {
    const char* name;
    sim::ShopOptions shop{};
    void (*prepare)(Trial&) = [](Trial&) {};
    int itemCount = 1;
};

void PrintTo(const Scene& scene, std::ostream* out)
{
    *out << scene.name;
}

void cutServerOff(Trial& trial)
{
    trial.server().setFault(EkasaFault::unreachable());
}

void leaveOfflineDocument(Trial& trial)
{
    cutServerOff(trial);
    trial.sell();
    trial.server().setFault(EkasaFault::none());
}

void leaveRejectedDocument(Trial& trial)
{
    leaveOfflineDocument(trial);
    trial.server().setFaultAt(2, EkasaFault::reject(-12));
    trial.sell();
}

const Scene kReceipt{"Receipt"};
const Scene kResending{"Resending", {}, leaveOfflineDocument};
const Scene kCorrection{"Correction", {}, leaveRejectedDocument};

const Scene kScenes[] = {
    kReceipt,
    kResending,
    kCorrection,
    {"Serial", {.link = PrinterLink::Serial}},
    {"Offline", {}, cutServerOff},
    {"KeyExchangeAndIdentity", {.settings = {{"PRINTER", {{"releaseSocket", "1"}}}}}, [](Trial& t) { t.restart(); }},
    {.name = "SplitRecords", .itemCount = 110},
    {"Px3100", {.printer = PrinterFamily::Px3100}},
    {"Px3100Serial", {.printer = PrinterFamily::Px3100, .link = PrinterLink::Serial}},
};

struct Way {
    std::string name;
    PrinterFault fault;
};

std::vector<Way> waysOfThePrinter()
{
    constexpr int kPrinterPortFailed = 0x4550;  // Unlike the default status, not one that is repeated unasked.
    std::vector<Way> ways = {
        {"Split", {.kind = PrinterFault::Split, .delay = 1ms}},
        {"Delay", {.kind = PrinterFault::Delay, .delay = 1ms}},
        {"Truncate", {.kind = PrinterFault::Truncate}},
        {"Replace", {.kind = PrinterFault::Replace, .reply = "\xFF noise \x03"}},
        {"Busy", {.kind = PrinterFault::Busy}},
        {"OutOfPaper", {.kind = PrinterFault::OutOfPaper}},
    };
    for (const auto moment : {PrinterFault::BeforeActing, PrinterFault::AfterActing}) {
        const std::string when = moment == PrinterFault::BeforeActing ? " before acting" : " after acting";
        ways.push_back({"Refuse" + when, {PrinterFault::Refuse, moment}});
        ways.push_back(
            {"Refuse firmly" + when, {.kind = PrinterFault::Refuse, .moment = moment, .status = kPrinterPortFailed}});
        ways.push_back({"Corrupt" + when, {PrinterFault::Corrupt, moment}});
        ways.push_back({"Late" + when, {PrinterFault::Late, moment}});
        ways.push_back({"Silence" + when, {PrinterFault::Silence, moment}});
        ways.push_back({"Drop" + when, {PrinterFault::Drop, moment}});
    }
    return ways;
}

/// Lets the fault strike the sale's first exchange, then the second and so on. Returns how many it has struck.
int failEachExchange(const Scene& scene, PrinterFault fault, Span span)
{
    Trial trial(scene.shop);
    trial.recover();
    fault.times = span == Span::Once ? 1 : PrinterFault::kAlways;
    for (;; ++fault.skip) {
        scene.prepare(trial);
        trial.printer().waitUntilQuiet();
        const int struck = trial.printer().count() + fault.skip;
        trial.printer().inject(fault);
        trial.screen.yesAnswers = span == Span::Once ? 1 : 0;
        trial.sell(scene.itemCount);

        trial.printer().waitUntilQuiet();
        const std::vector<std::string> exchanges = trial.printer().exchangeNames();
        const bool hasStruck = struck < std::ssize(exchanges);
        SCOPED_TRACE(fmt::format("at exchange {}, {}", fault.skip, hasStruck ? exchanges[struck] : "which never came"));
        const Fate fate = trial.recover();
        if (!hasStruck) {
            EXPECT_EQ(fate, Fate::Stands);
            return fault.skip;
        }
    }
}

class PrinterFaults : public testing::TestWithParam<std::tuple<Scene, Span>> {};

TEST_P(PrinterFaults, KeepThePromise)
{
    const auto& [scene, span] = GetParam();
    int cases = 0;
    for (const Way& way : waysOfThePrinter()) {
        SCOPED_TRACE(way.name);
        cases += failEachExchange(scene, way.fault, span);
    }
    fmt::print("{} cases\n", cases);
}

std::string nameOf(const testing::TestParamInfo<std::tuple<Scene, Span>>& test)
{
    return fmt::format("{}{}", get<Scene>(test.param).name, get<Span>(test.param) == Span::Once ? "Once" : "Lasting");
}

INSTANTIATE_TEST_SUITE_P(, PrinterFaults,
                         testing::Combine(testing::ValuesIn(kScenes), testing::Values(Span::Once, Span::Lasting)),
                         nameOf);

void setServerTimeout(Trial& trial, int milliseconds)
{
    trial.config().eet.setResponseTimeout(milliseconds);
    trial.model().reloadConfiguration();
    trial.model().setListening(true);
}

/// The `n`-th request from now is the first to meet the fault.
void injectAt(sim::EkasaServer& server, int n, EkasaFault fault, Span span)
{
    if (span == Span::Once)
        return server.setFaultAt(n, fault);
    for (int earlier = 1; earlier < n; ++earlier)
        server.setFaultAt(earlier, EkasaFault::none());
    server.setFault(fault);
}

class ServerFaults : public PrinterFaults {};

TEST_P(ServerFaults, KeepThePromise)
{
    const auto& [scene, span] = GetParam();
    const EkasaFault faults[] = {
        EkasaFault::unreachable(),
        EkasaFault::stall(),
        EkasaFault::dropAnswer(),
        EkasaFault::garbage(),
        EkasaFault::reject(-1),
        EkasaFault::reject(-12),
        EkasaFault::reject(-104),
        EkasaFault::reject(-107),
        EkasaFault::httpError(400),
        EkasaFault::httpError(499),
        EkasaFault::httpError(500),
        EkasaFault::httpError(503),
        EkasaFault::staleAnswer(),
        EkasaFault::refusalPage(),
        EkasaFault::reusedIdInLowerCase(),
        // Passed on and registered, but answered on the way by something other than eKasa's word.
        EkasaFault::afterRegistering(EkasaFault::httpError(504)),
        EkasaFault::afterRegistering(EkasaFault::refusalPage()),
        EkasaFault::afterRegistering(EkasaFault::noId()),
        EkasaFault::afterRegistering(EkasaFault::foreignRejection(-100)),
    };
    Trial trial(scene.shop);
    scene.prepare(trial);
    const std::size_t before = trial.server().requests().size();
    trial.sell();
    const auto requestCount = static_cast<int>(trial.server().requests().size() - before);
    ASSERT_EQ(trial.recover(), Fate::Stands);

    for (const EkasaFault& fault : faults) {
        for (int n = 1; n <= requestCount; ++n) {
            SCOPED_TRACE(fmt::format("kind {} with code {}{} at request {}", static_cast<int>(fault.kind), fault.code,
                                     fault.registers ? ", registered" : "", n));
            scene.prepare(trial);
            const bool stalls = fault.kind == EkasaFault::Kind::Stall;
            if (stalls)
                setServerTimeout(trial, EetSettings::kShortestTimeout);
            injectAt(trial.server(), n, fault, span);
            trial.sell();
            if (stalls)
                setServerTimeout(trial, EetSettings::kLongestTimeout);
            trial.recover();
            Audit(trial).checkNumbers();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, ServerFaults,
                         testing::Combine(testing::Values(kReceipt, kResending, kCorrection),
                                          testing::Values(Span::Once, Span::Lasting)),
                         nameOf);

/// A CHDU that goes on refusing the record of a registered sale through reconnects, and a new start: the sale stands,
/// every later one is refused until its record is written, and eKasa never holds one number twice.
TEST(RefusedRecord, KeepsItsNumberThroughReconnectsAndAStart)
{
    for (const bool restarts : {false, true}) {
        SCOPED_TRACE(restarts ? "with a start" : "with reconnects");
        Trial trial;
        trial.printer().inject({.kind = PrinterFault::Refuse, .at = "W XO", .times = PrinterFault::kAlways});
        const Sale unrecorded = trial.sell();
        EXPECT_FALSE(unrecorded.failed);
        EXPECT_EQ(unrecorded.info.at(0), "1");
        EXPECT_THAT(unrecorded.told, HasSubstr("Neposielajte znova"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (restarts && attempt == 1)
                trial.restart();
            else
                trial.host->connectPrinter();
            const Sale refused = trial.sell();
            EXPECT_TRUE(refused.failed);
            EXPECT_THAT(refused.told, HasSubstr("25031400001 je zaevidovaný v eKase"));
        }
        EXPECT_EQ(trial.server().requests().size(), 1u);
        trial.recover();

        std::map<std::string, int> registrations;
        for (const sim::EkasaRequest& request : trial.server().requests())
            registrations[documentNumber(request)] += request.id.empty() ? 0 : 1;
        EXPECT_THAT(registrations,
                    testing::ElementsAre(testing::Pair("25031400001", 1), testing::Pair("25031400002", 1)));
        Audit(trial).checkClosures();
    }
}

/// The server's receipt numbers, each with the codes of the documents that it registered under it.
std::map<std::string, std::set<std::string>> registeredNumbers(Trial& trial)
{
    std::map<std::string, std::set<std::string>> documents;
    for (const sim::EkasaRequest& request : trial.server().requests()) {
        if (!request.isLocation && !request.id.empty())
            documents[documentNumber(request)].insert(request.okp);
    }
    return documents;
}

/// The record of a registered sale does not reach the CHDU, which then cannot even be asked about it, and the operator
/// gives up on it: the sale keeps its number, and the reconnect or the start that finds the CHDU answering writes the
/// record at once. A record too long for one packet may be cut short, so the sale is in doubt until the CHDU tells.
TEST(UnrecordedSale, KeepsItsNumberWhateverStopsItsRecord)
{
    constexpr int kAlways = PrinterFault::kAlways;
    constexpr int kPrinterPortFailed = 0x4550;
    const PrinterFault switchedOff{.kind = PrinterFault::Silence, .times = kAlways};
    struct Loss {
        const char* name;
        PrinterFault onTheWay;                  ///< Strikes the record.
        std::optional<PrinterFault> meanwhile;  ///< Strikes every exchange from the operator's question on.
        int itemCount = 1;
    };
    const Loss losses[] = {
        {"switched off", {.kind = PrinterFault::Silence, .at = "W XO", .times = kAlways}, switchedOff},
        {"switched off once it has the record",
         {.kind = PrinterFault::Silence, .moment = PrinterFault::AfterActing, .at = "W XO", .times = kAlways},
         switchedOff},
        {"cut off",
         {.kind = PrinterFault::Drop, .at = "W XO", .times = kAlways},
         PrinterFault{.kind = PrinterFault::Drop, .times = kAlways}},
        {"refusing to be asked",
         {.kind = PrinterFault::Refuse, .at = "W XO", .times = kAlways, .status = kPrinterPortFailed},
         PrinterFault{.kind = PrinterFault::Refuse, .times = kAlways, .status = kPrinterPortFailed}},
        {"switched off half-way through a long record",
         {.kind = PrinterFault::Silence, .at = "W XO", .skip = 1, .times = kAlways},
         switchedOff,
         110},
        {"refusing the rest of a long record",
         {.kind = PrinterFault::Refuse, .at = "W XO", .skip = 1, .times = kAlways, .status = kPrinterPortFailed},
         std::nullopt,
         110},
    };
    for (const Loss& way : losses) {
        for (const bool restarts : {false, true}) {
            SCOPED_TRACE(fmt::format("{}, {}", way.name, restarts ? "then a start" : "then a reconnect"));
            Trial trial;
            trial.printer().inject(way.onTheWay);
            trial.screen.whileAsked = [&] {
                if (way.meanwhile)
                    trial.printer().inject(*way.meanwhile);
            };
            const Sale sale = trial.sell(way.itemCount);
            trial.screen.whileAsked = {};
            EXPECT_EQ(sale.failed, way.itemCount > 1);  // Only a part of a long record can be in the CHDU.
            EXPECT_THAT(sale.told, HasSubstr("Neposielajte znova"));
            EXPECT_THAT(trial.sandbox.read("pending.ini"), HasSubstr("[KEPT 25031400001]"));

            trial.printer().waitUntilQuiet();
            trial.printer().clearFaults();
            if (restarts)
                trial.restart();
            else
                trial.host->connectPrinter();
            EXPECT_THAT(trial.journal(), testing::ElementsAre("XO 1"));  // Before any closure or sale.
            EXPECT_THAT(trial.sales("SELECT uniqueNumber FROM Receipt"), testing::ElementsAre("25031400001"));
            trial.screen.notices.take();
            trial.recover();
            for (const auto& [number, documents] : registeredNumbers(trial))
                EXPECT_EQ(documents.size(), 1u) << number;
            EXPECT_THAT(registeredNumbers(trial), testing::SizeIs(2));
        }
    }
}

/// A record too long for one packet goes in parts, and the CHDU adds each part to what it holds. When the reply to the
/// last part is lost though the CHDU took it, that part sent again would be recorded a second time, and a question of
/// what it holds would cost another silence: the sale is kept, in doubt, and the reconnect finds its record whole.
TEST(SplitRecord, APartWhoseReplyIsLostIsNeverSentAgain)
{
    constexpr int kItems = 110;
    for (const bool isOffline : {false, true}) {
        SCOPED_TRACE(isOffline ? "offline" : "registered");
        Trial trial;
        if (isOffline)
            cutServerOff(trial);
        const char* record = isOffline ? "W XN" : "W XO";
        trial.sell(kItems);
        const int parts = trial.printer().count(record);
        ASSERT_GT(parts, 1);
        trial.printer().inject(
            {.kind = PrinterFault::Silence, .moment = PrinterFault::AfterActing, .at = record, .skip = parts - 1});
        const Sale sale = trial.sell(kItems);
        EXPECT_TRUE(sale.failed);
        EXPECT_THAT(sale.told, HasSubstr("Neposielajte znova"));
        trial.host->connectPrinter();
        EXPECT_THAT(trial.screen.notices.take(),
                    testing::Contains(HasSubstr("CHDU už mala celý záznam dokladu 25031400002"_cp1250)));
        EXPECT_EQ(trial.printer().count(record), 2 * parts);
        const char* command = isOffline ? "XN" : "XO";
        EXPECT_THAT(trial.journal(), testing::ElementsAre(fmt::format("{} 1", command), fmt::format("{} 2", command)));
        EXPECT_THAT(trial.sales("SELECT uniqueNumber FROM Receipt"),
                    testing::ElementsAre("25031400001", "25031400002"));
        trial.recover();
        Audit(trial).checkNumbers();
    }
}

/// When the CHDU refuses the last part of a long record though it took it, and cannot tell at once what it holds, a
/// second look that finds the whole record is the truth: the sale goes on as recorded, printed and booked, and nobody
/// reads that the CHDU has not taken it.
TEST(SplitRecord, FoundWholeAtTheSecondLookIsRecorded)
{
    constexpr int kItems = 110;
    constexpr int kPrinterPortFailed = 0x4550;  // Not one that is repeated unasked.
    Trial trial;
    trial.sell(kItems);
    const int parts = trial.printer().count("W XO");
    trial.printer().inject({.kind = PrinterFault::Refuse,
                            .moment = PrinterFault::AfterActing,
                            .at = "W XO",
                            .skip = parts - 1,
                            .status = kPrinterPortFailed});
    trial.printer().inject({.kind = PrinterFault::Refuse, .at = "R XO", .status = kPrinterPortFailed});
    const Sale sale = trial.sell(kItems);
    EXPECT_FALSE(sale.failed);
    EXPECT_EQ(sale.info.at(0), "1");
    EXPECT_THAT(sale.told, testing::Not(HasSubstr("neprijala")));
    EXPECT_EQ(trial.printer().count("W XO"), 2 * parts);
    EXPECT_THAT(trial.journal(), testing::ElementsAre("XO 1", "XO 2"));
    EXPECT_THAT(trial.sales("SELECT uniqueNumber FROM Receipt"), testing::ElementsAre("25031400001", "25031400002"));
    EXPECT_THAT(trial.markerSections(), testing::Not(testing::Contains(HasSubstr("KEPT"))));
    EXPECT_THAT(trial.log.entries.all(),
                testing::Contains(testing::FieldsAre(1, HasSubstr("CHDU má celý záznam dokladu 25031400002"_cp1250))));
    EXPECT_EQ(trial.recover(), Fate::Stands);
}

/// A CHDU that falls silent during a sale's record costs the POS one silence, at whichever exchange of the record it
/// falls silent, over either link, for a record in one packet or in parts, and whether it took what it was given or
/// not: from the request that it leaves unanswered on, nothing more reaches it for that sale, and nobody is asked. The
/// record is kept for the reconnect, which writes it or finds it whole, and the next sale takes the next number.
TEST(SilentRecord, CostsTheSaleOneSilence)
{
    for (const PrinterLink link : {PrinterLink::Tcp, PrinterLink::Serial}) {
        for (const int items : {1, 110}) {
            for (const auto moment : {PrinterFault::BeforeActing, PrinterFault::AfterActing}) {
                Trial trial({.link = link});
                trial.sell(items);
                const int parts = trial.printer().count("W XO");
                for (int part = 0; part < parts; ++part) {
                    SCOPED_TRACE(fmt::format("{}, {} items, part {} of {}, {}",
                                             link == PrinterLink::Tcp ? "TCP" : "serial", items, part + 1, parts,
                                             moment == PrinterFault::BeforeActing ? "before acting" : "after acting"));
                    trial.printer().waitUntilQuiet();
                    const std::size_t before = trial.printer().exchanges().size();
                    const std::size_t questions = trial.screen.questions.all().size();
                    trial.printer().inject({.kind = PrinterFault::Silence,
                                            .moment = moment,
                                            .at = "W XO",
                                            .skip = part,
                                            .times = PrinterFault::kAlways});
                    const Sale sale = trial.sell(items);
                    trial.printer().waitUntilQuiet();
                    const std::vector<sim::PrinterExchange> exchanges = trial.printer().exchanges();
                    const auto silent =
                        std::find_if(exchanges.begin() + static_cast<std::ptrdiff_t>(before), exchanges.end(),
                                     [](const sim::PrinterExchange& exchange) { return exchange.faulted; });
                    ASSERT_NE(silent, exchanges.end());
                    EXPECT_EQ(silent->name, "W XO");
                    EXPECT_EQ(exchanges.end() - silent, 1) << "Asked afterwards: " << (silent + 1)->name;
                    EXPECT_EQ(trial.screen.questions.all().size(), questions);
                    EXPECT_EQ(sale.failed, parts > 1);  // Only a record in parts may have been cut short.
                    EXPECT_THAT(sale.told, HasSubstr("Neposielajte znova"));
                    EXPECT_THAT(trial.markerSections(), testing::Contains(HasSubstr("KEPT")));
                    trial.recover();
                }
            }
        }
    }
}

/// While the CHDU takes no record, a kept one is tried once at the operator's reconnect, each request once and nobody
/// asked. The next sale is then refused at once, before the printer is asked anything, and so is the POS answered.
TEST(UnrecordedSale, IsTriedOnceAtAReconnectAndTheNextSaleIsRefusedAtOnce)
{
    Trial trial;
    trial.printer().inject({.kind = PrinterFault::Silence, .at = "W XO", .times = PrinterFault::kAlways});
    const Sale unrecorded = trial.sell();
    EXPECT_THAT(unrecorded.told, HasSubstr("Neposielajte znova"));
    const int records = trial.printer().count("W XO");
    const std::size_t questions = trial.screen.questions.all().size();

    trial.host->connectPrinter();
    EXPECT_EQ(trial.printer().count("W XO"), records + 1);
    EXPECT_EQ(trial.screen.questions.all().size(), questions);
    const int exchanges = trial.printer().count();
    const Sale refused = trial.sell();
    EXPECT_TRUE(refused.failed);
    EXPECT_EQ(refused.info.at(0), "-1015");
    EXPECT_THAT(refused.told, HasSubstr("25031400001 je zaevidovaný v eKase"));
    EXPECT_EQ(trial.printer().count(), exchanges);
    EXPECT_EQ(trial.server().requests().size(), 1u);

    trial.recover();
    EXPECT_THAT(trial.journal(), testing::ElementsAre("XO 1", "XO 2"));
    Audit(trial).checkNumbers();
}

// The sizes let ever more be written: nothing, the marker, the status files, the eKasa messages, a part of the row.
TEST(FullDisk, KeepsThePromise)
{
    for (const Scene& scene : {kReceipt, kResending, Scene{"Px3100", {.printer = PrinterFamily::Px3100}}}) {
        Trial trial(scene.shop);
        std::set<Fate> fates;
        for (const rlim_t bytes : {0, 100, 200, 400, 2'000, 10'000, 40'000, 100'000, 1'000'000}) {
            SCOPED_TRACE(fmt::format("{} with files of {} bytes", scene.name, bytes));
            scene.prepare(trial);
            std::optional<FileSizeLimit> limit;
            trial.sell(1, [&] { limit.emplace(bytes); });
            limit.reset();
            fates.insert(trial.recover());
        }
        EXPECT_THAT(fates, testing::IsSupersetOf({Fate::Refused, Fate::Stands}));
    }
}

TEST(FullDisk, ADatabaseThatCouldNotBeOpenedIsTriedAgainByTheNextSale)
{
    Trial trial;
    std::optional<FileSizeLimit> limit;
    const Sale unrecorded = trial.sell(1, [&] { limit.emplace(10'000); });  // The marker, with the request, fits.
    limit.reset();
    const Sale next = trial.sell();
    EXPECT_EQ(Audit(trial).judge(unrecorded), Fate::InDoubt);
    EXPECT_EQ(Audit(trial).judge(next), Fate::Stands);
}

TEST(LockedDatabase, KeepsThePromise)
{
    Trial trial;
    trial.sell();
    sqlite3* handle = nullptr;
    sqlite3_open(trial.sandbox.path("Sales/sales.db").c_str(), &handle);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> otherProgram(handle, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(handle, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const Sale sale = trial.sell();
    otherProgram.reset();
    EXPECT_FALSE(sale.failed);
    EXPECT_THAT(sale.told, HasSubstr("Doklad 25031400002 platí, ale databáza predaja ho teraz neprijala"));
    EXPECT_EQ(trial.recover(), Fate::Stands);  // The next sale books it, with its own.
    EXPECT_FALSE(trial.sandbox.exists("pending.ini"));
}

/// A start that writes the CHDU record of a kept sale while another program locks the books does not wait for them,
/// as the start's own settling does not: a wait that ran out would be logged as a failed booking. The sale is booked
/// as soon as the books are free.
TEST(LockedDatabase, HoldsUpNoStartThatWritesAKeptRecord)
{
    Trial trial;
    trial.printer().inject({.kind = PrinterFault::Refuse, .at = "W XO", .times = PrinterFault::kAlways});
    trial.sell();
    trial.printer().clearFaults();
    sqlite3* handle = nullptr;
    sqlite3_open(trial.sandbox.path("Sales/sales.db").c_str(), &handle);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> otherProgram(handle, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(handle, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    trial.log.entries.take();

    trial.restart();
    EXPECT_THAT(trial.journal(), testing::ElementsAre("XO 1"));
    EXPECT_THAT(trial.log.entries.take(),
                testing::Not(testing::Contains(testing::Field(&Coded::text, HasSubstr("Zapis predaja do db zlyhal")))));
    otherProgram.reset();
    trial.runUntil([&] { return !trial.sales("SELECT uniqueNumber FROM Receipt").empty(); });
    trial.recover();
    Audit(trial).checkClosures();
}

}  // namespace
}  // namespace nolta::test
