#include <chrono>
#include <thread>

#include <gmock/gmock.h>

#include "ekasa/client/auth.h"
#include "ekasa/model/chdu_document_filter.h"
#include "model/till.h"
#include "model/users.h"
#include "platform/tcp_server.h"

namespace nolta::test {
namespace {

using qm3100::be::PrinterStatus;
using namespace std::chrono_literals;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

TEST(StartUp, WithoutAPrinterJobsWaitUntilTheOperatorConnectsIt)
{
    Till till({.settings = {{"PRINTER", {{"tcpConTime", "500"}}}}});
    till.printer().switchOff();
    till.start();
    EXPECT_THAT(till.takeErrors(), ElementsAre(-1009));
    EXPECT_FALSE(till.model().isAccepting());
    EXPECT_FALSE(till.model().submitPrintJob(sale()));

    till.printer().switchOn();
    till.host->connectPrinter();
    EXPECT_THAT(till.run(sale()), IsEmpty());
}

TEST(StartUp, GoesOnToTheCertificateWhenThePrinterIsBusy)
{
    Till till({.identity = {.notAfter = 1'743'000'000}});  // 26 March 2025.
    till.printer().setCondition(sim::PrinterCondition::Busy);
    till.start();
    EXPECT_THAT(till.takeErrors(), ElementsAre(-510));
    EXPECT_THAT(till.screen.notices.take(), ElementsAre(HasSubstr("POZOR")));
    EXPECT_FALSE(till.model().isAccepting());
}

TEST(StartUp, ReportsAFolderThatCannotBeUsedAndAPortThatIsTaken)
{
    Till till;
    till.config().paths.infoPath = till.sandbox.path("missing");
    till.start();
    EXPECT_THAT(till.takeErrors(), ElementsAre(-1104));

    till.host.reset();
    const platform::TcpServer other(0);
    till.config().listenerType = ListenerType::Tcp;
    till.config().tcpListener.port = other.port();
    till.start();
    EXPECT_THAT(till.takeErrors(), ElementsAre(-1240));
}

TEST(Ending, ABillInProgressIsFinishedFirst)
{
    Till till;
    till.start();
    till.sandbox.write("blocek.txt", sale());
    till.sandbox.write("terminate", "");
    till.runUntil([&] { return till.host->mustEnd(); });
    EXPECT_THAT(till.journal(), ElementsAre("XO 1"));
    EXPECT_THAT(till.takeErrors(), ElementsAre(-1103));

    ASSERT_TRUE(till.model().submitPrintJob(sale()));
    till.host.reset();
    EXPECT_EQ(till.sales("SELECT id FROM Receipt").size(), 2u);
}

TEST(Reloading, ChangesWhatHasChangedAndKeepsTheConnectionOtherwise)
{
    Till till;
    till.start();
    till.config().printer.drawerType = 3;
    till.config().listenerType = ListenerType::Tcp;
    till.config().sumStr = "Spolu:";
    ASSERT_TRUE(till.model().reloadConfiguration());
    EXPECT_FALSE(till.model().isAccepting());
    EXPECT_EQ(till.printer().connections(), 1);

    till.model().setListening(true);
    till.model().openCashDrawer();
    EXPECT_THAT(till.printer().paper().bytes(), EndsWith("\x1A"));
    EXPECT_THAT(till.run(sale()), IsEmpty());
    EXPECT_THAT(till.takePaper(), HasSubstr("Spolu:"));

    till.config().printerType = PrinterType::None;
    till.model().reloadConfiguration();
    till.model().setListening(true);
    EXPECT_EQ(till.model().checkPrinter(), PrinterStatus::NotConfigured);
    ASSERT_TRUE(till.model().submitPrintJob(sale()));
    till.runUntilIdle();
    EXPECT_THAT(till.takeErrors(), ElementsAre(-1007));

    till.config().listenerType = ListenerType{7};
    EXPECT_TRUE(till.model().reloadConfiguration());
    till.model().setListening(true);
}

TEST(Reloading, AWaitingJobFileIsNotTakenForAStaleOne)
{
    Till till;
    till.config().billDelete = true;
    till.start();
    till.model().setListening(false);
    till.sandbox.write("blocek.txt", sale());

    till.model().reloadConfiguration();
    till.model().setListening(true);
    till.runUntil([&] { return !till.sandbox.exists("blocek.txt"); });
    EXPECT_THAT(till.journal(), ElementsAre("XO 1"));
}

TEST(Reloading, ATcpClientKeepsItsConnectionAndItsWaitingJob)
{
    Till till;
    till.config().listenerType = ListenerType::Tcp;
    till.config().tcpWelcomeMsg = true;
    till.start();
    till.model().setListening(false);
    PosConnection pos = PosConnection::toPort(till.shop.listenerPort());
    pos.send(sale());
    till.runUntil([&] { return pos.available() > 0; });
    EXPECT_EQ(pos.take(), "RK3100 1");

    till.model().reloadConfiguration();
    till.model().setListening(true);
    pos.send("\033I\033e");
    till.runUntil([&] { return pos.available() > 0; });
    EXPECT_THAT(pos.take(), testing::StartsWith("1\r\n"));
    EXPECT_THAT(till.journal(), ElementsAre("XO 1"));
}

TEST(Reloading, AJobThatTheOldTcpListenerLeavesIsNoSuccessOfTheDocumentBefore)
{
    Till till;
    till.config().listenerType = ListenerType::Tcp;
    till.start();
    ASSERT_THAT(till.run(sale()), IsEmpty());
    ASSERT_EQ(till.infoLines().at(0), "1");
    till.model().setListening(false);
    till.send(sale());

    till.config().tcpListener.disconnectTime += 1;  // The listener goes, with the job.
    till.model().reloadConfiguration();
    EXPECT_EQ(till.infoLines().at(0), "-1240");
    till.model().setListening(true);
    PosConnection pos = PosConnection::toPort(till.shop.listenerPort());
    pos.send("\033I\033e");
    till.runUntil([&] { return pos.available() > 0; });
    EXPECT_THAT(pos.take(), testing::StartsWith("-1240\r\nNONE\r\n"));
    EXPECT_THAT(till.journal(), ElementsAre("XO 1"));
}

/// After a device error a POS that sends a sale and asks for the outcome learns why nothing is taken; when it gives up,
/// the sale is not made later behind its back, and the numbers stay in order.
TEST(Stopped, TellsThePosWhyAndDropsTheSaleThatItGaveUp)
{
    Till till({.listener = sim::JobListener::Tcp});
    till.start();
    till.printer().inject({.kind = sim::PrinterFault::Refuse, .at = "W XO", .times = sim::PrinterFault::kAlways});
    ASSERT_THAT(till.run(sale()), ElementsAre(-1015));
    till.host->connectPrinter();
    ASSERT_THAT(till.run(sale("1.00")), ElementsAre(-1015));  // Its number is the first one's, which waits.
    ASSERT_FALSE(till.model().isAccepting());
    till.hangUp();
    {
        PosConnection pos = PosConnection::toPort(till.shop.listenerPort());
        pos.send(sale("2.00") + "\033I\033e");
        till.runUntil([&] { return pos.available() > 0; });
        EXPECT_THAT(pos.take(), testing::StartsWith("-1015\r\nNONE\r\n"));
        pos.send(sale("3.00"));
    }
    const auto isDropped = [&] {
        return std::ranges::any_of(till.log.entries.all(), [](const Coded& entry) {
            return entry.text ==
                   "TCP-IP LISTENER: Zahodené úlohy: 1. Ich odosielateľ sa odpojil skôr, než prišli na rad."_cp1250;
        });
    };
    till.runUntil(isDropped);
    till.printer().clearFaults();
    till.host->connectPrinter();
    ASSERT_THAT(till.run(sale("4.00")), IsEmpty());
    EXPECT_THAT(till.journal(), ElementsAre("XO 1", "XO 2"));
    EXPECT_THAT(till.sales("SELECT uniqueNumber, amount FROM Receipt ORDER BY uniqueNumber"),
                ElementsAre("25031400001|12.3", "25031400002|4.0"));
    EXPECT_EQ(till.server().requests().size(), 2u);
}

/// A CHDU that stays silent about a kept record holds the POS up no longer than the operator's reconnect, which tries
/// it once: the sale sent next is refused before the printer is asked anything, and the POS has its answer at once.
TEST(Stopped, WhileAKeptRecordCannotBeWrittenThePosIsAnsweredAtOnce)
{
    Till till({.listener = sim::JobListener::Tcp});
    till.clock.setTimeoutRule([&](std::chrono::milliseconds timeout) {
        till.printer().waitUntilQuiet();  // A silence then costs next to no time.
        return timeout / 2000;
    });
    till.start();
    till.printer().inject({.kind = sim::PrinterFault::Silence, .at = "W XO", .times = sim::PrinterFault::kAlways});
    ASSERT_THAT(till.run(sale()), ElementsAre(-1015));
    till.host->connectPrinter();
    till.hangUp();
    const int exchanges = till.printer().count();

    PosConnection pos = PosConnection::toPort(till.shop.listenerPort());
    pos.send(sale("1.00") + "\033I\033e");
    till.runUntil([&] { return pos.available() > 0; });
    EXPECT_THAT(pos.take(), testing::StartsWith("-1015\r\nNONE\r\n"));
    EXPECT_EQ(till.printer().count(), exchanges);
    EXPECT_EQ(till.server().requests().size(), 1u);
    till.clock.setTimeoutRule({});
}

/// A reconnect asks a CHDU that has once left it unanswered nothing more: checking it, reopening the link, closing
/// the vault and trying the kept record would each cost a silence of their own. Whether the whole CHDU is silent or
/// only the kept record's write, one silence is all, the record stays kept and the next sale is refused at once.
TEST(Stopped, AReconnectWaitsForOneSilenceOfTheChduAtMost)
{
    const std::vector<std::string> silent[] = {{"R", "W", "V"}, {"W XO"}};
    for (const sim::PrinterLink link : {sim::PrinterLink::Tcp, sim::PrinterLink::Serial}) {
        for (const std::vector<std::string>& commands : silent) {
            Till till({.link = link, .listener = sim::JobListener::Tcp});
            till.clock.setTimeoutRule([&](std::chrono::milliseconds timeout) {
                till.printer().waitUntilQuiet();
                return timeout / 2000;
            });
            till.start();
            till.printer().inject(
                {.kind = sim::PrinterFault::Silence, .at = "W XO", .times = sim::PrinterFault::kAlways});
            ASSERT_THAT(till.run(sale()), ElementsAre(-1015));
            for (const std::string& command : commands)
                till.printer().inject(
                    {.kind = sim::PrinterFault::Silence, .at = command, .times = sim::PrinterFault::kAlways});
            const std::size_t before = till.printer().exchanges().size();
            till.host->connectPrinter();
            till.takeErrors();  // The printer is not ready, or the record not written: either stops the till.
            const std::vector<sim::PrinterExchange> exchanges = till.printer().exchanges();
            EXPECT_EQ(
                std::ranges::count_if(exchanges.begin() + before, exchanges.end(), &sim::PrinterExchange::faulted), 1)
                << commands.front();

            const std::size_t afterwards = exchanges.size();
            ASSERT_THAT(till.run(sale("1.00")), ElementsAre(-1015)) << commands.front();
            EXPECT_EQ(till.printer().exchanges().size(), afterwards) << commands.front();
            EXPECT_EQ(till.server().requests().size(), 1u);
            EXPECT_THAT(till.markerSections(), testing::Contains(testing::HasSubstr("25031400001")));
            till.clock.setTimeoutRule({});
        }
    }
}

/// A reconnect may wait a silence of the CHDU out, but a POS that asks meanwhile for its last document is answered
/// during that silence, from the record that stands before and after it, whether the till took jobs before or not.
/// A sale sent meanwhile waits for its turn, and so does the question behind it.
TEST(Stopped, APosThatAsksDuringAReconnectIsAnsweredWhileTheChduIsSilent)
{
    Till till({.listener = sim::JobListener::Tcp});
    const auto quickly = [&](std::chrono::milliseconds timeout) {
        till.printer().waitUntilQuiet();
        return timeout / 2000;
    };
    till.clock.setTimeoutRule(quickly);
    till.start();
    till.printer().inject({.kind = sim::PrinterFault::Silence, .at = "W XO", .times = sim::PrinterFault::kAlways});
    ASSERT_THAT(till.run(sale()), ElementsAre(-1015));
    till.hangUp();
    const std::string record = till.sandbox.read("info.txt");
    PosConnection pos = PosConnection::toPort(till.shop.listenerPort());
    // Sends the jobs at the reconnect's first wait for the CHDU, and returns what the POS has had within the patience.
    const auto sendDuringReconnect = [&](const std::string& jobs, std::chrono::milliseconds patience) {
        bool hasSent = false;
        std::string answer;
        till.clock.setTimeoutRule([&](std::chrono::milliseconds timeout) {
            if (!std::exchange(hasSent, true)) {
                pos.send(jobs);
                const auto limit = std::chrono::steady_clock::now() + patience;
                while (pos.available() == 0 && std::chrono::steady_clock::now() < limit)
                    std::this_thread::sleep_for(10ms);
                answer = pos.take();
            }
            return quickly(timeout);
        });
        till.host->connectPrinter();
        till.clock.setTimeoutRule(quickly);
        EXPECT_TRUE(hasSent);
        EXPECT_THAT(till.takeErrors(), IsEmpty());
        return answer;
    };

    // Long enough for any till to answer; one that cannot answer before the silence ends lets it pass.
    constexpr auto kAnswerExpected = 20s;
    constexpr auto kSomeRounds = 200ms;  // Of the listener, to show that nothing comes.
    ASSERT_FALSE(till.model().isListening());
    EXPECT_EQ(sendDuringReconnect("\033I\033e", kAnswerExpected), record + "\003") << "taking nothing";
    ASSERT_TRUE(till.model().isListening());
    EXPECT_EQ(sendDuringReconnect("\033I\033e", kAnswerExpected), record + "\003") << "taking jobs";

    EXPECT_EQ(sendDuringReconnect(sale("1.00") + "\033I\033e", kSomeRounds), "");
    till.runUntil([&] { return pos.available() > 0; });
    EXPECT_THAT(pos.take(), testing::StartsWith("-1015\r\nNONE\r\n"));
    EXPECT_EQ(till.server().requests().size(), 1u);
    EXPECT_THAT(till.markerSections(), testing::Contains(HasSubstr("25031400001")));
}

TEST(Reloading, ATrialOfOtherSettingsLeavesThePrinterWorking)
{
    Till till({.link = sim::PrinterLink::Serial});
    till.start();
    Configuration trial = till.config();
    trial.serial.baud = 9600;
    EXPECT_EQ(till.model().testPrinterConfig(trial.printerConfig().get()), PrinterStatus::Ready);
    trial.serial.comPort = "/dev/missing";
    EXPECT_EQ(till.model().testPrinterConfig(trial.printerConfig().get()), PrinterStatus::CommunicationError);
    EXPECT_THAT(till.run(sale()), IsEmpty());
}

TEST(Identity, AnImportedOneRegistersReceiptsAndAnotherTaxpayersIsRefused)
{
    Till till({.identityInChdu = false});
    till.config().eet.password = "not yet known";
    EXPECT_THAT(till.run(sale()), ElementsAre(-1012));

    const auto import = [&](const sim::TestIdentity& identity, const std::string& password) {
        return till.model().writeAuthToChdu(EKasa::Auth(identity.authenticationXml, identity.identityXml, password));
    };
    EXPECT_FALSE(import(till.shop.identity(), "wrong"));
    EXPECT_EQ(till.chdu().userRecord("UI"), "");
    EXPECT_TRUE(import(till.shop.identity(), "heslo"));
    EXPECT_THAT(till.run(sale()), IsEmpty());
    EXPECT_THAT(till.takePaper(), HasSubstr("Žltý kôň"));

    EXPECT_EQ(failureOf([&] { import(sim::makeTestIdentity({.dic = "2020999999"}), "heslo"); }).code, -1119);

    till.config().printerType = PrinterType::None;
    till.model().reloadConfiguration();
    EXPECT_EQ(failureOf([&] { import(till.shop.identity(), "heslo"); }).code, -1007);
}

TEST(UnsentDocuments, AreListedAndPrintedThroughTheFilter)
{
    Till till;
    till.server().setFault(sim::EkasaFault::unreachable());
    till.run(sale("1.10"));
    till.run(sale("2.20"));
    till.takePaper();

    EKasa::ChduDocumentFilter filter;
    filter.setNumbers(2, 9);
    EXPECT_THAT(till.model().getOfflineDocuments(filter), ElementsAre(HasSubstr("000002")));
    till.model().printOfflineDocuments(filter);
    EXPECT_THAT(till.takePaper(),
                AllOf(HasSubstr("NEODOSLANÉ DATOVÉ SPRÁVY"), HasSubstr("2.20"), Not(HasSubstr("1.10"))));
}

TEST(Users, LogInWithTheirOwnPassword)
{
    const Sandbox sandbox;
    Configuration& config = sandbox.config();
    config.users[1].pass = "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=";  // The SHA-256 of "abc".
    EXPECT_EQ(qm3100::bll::authenticateUser(config, "Manager", "abc"), &config.users[1]);
    EXPECT_EQ(qm3100::bll::authenticateUser(config, "Manager", "abd"), nullptr);
    EXPECT_EQ(qm3100::bll::authenticateUser(config, "Admin", "abc"), nullptr);
}

}  // namespace
}  // namespace nolta::test
