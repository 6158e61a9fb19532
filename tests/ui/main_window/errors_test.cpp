#include <QAbstractButton>
#include <QTest>
#include <atomic>
#include <filesystem>

#include <gmock/gmock.h>

#include "foundation/lang.h"
#include "model/documents/outcome_texts.h"
#include "platform/tcp_client.h"
#include "ui/main_window/program.h"

namespace nolta::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

constexpr char kRepeatQuestion[] = "Údaje z tlačiarne sa nepodarilo prečítať. Skúsiť znova?";

TEST(ErrorPolicy, TheCodeDecidesOnTheIconAndOnWhetherBillsAreTaken)
{
    const struct {
        short code;
        const char* state;
        bool takesJobs;
    } cases[] = {{-1008, Program::kAttention, false}, {-507, Program::kReady, true}, {-510, Program::kAttention, true}};

    Program program;
    program.start();
    for (const auto& [code, state, takesJobs] : cases) {
        SCOPED_TRACE(code);
        program.window->start();
        program.window->error(FmException(code, "text"));
        program.window->end();
        const ShownBox box = program.desktop.nextBox();
        EXPECT_EQ(box.title + ": " + box.text, "RK3100 Error: text");
        EXPECT_EQ(program.text("labelState"), state);
        EXPECT_EQ(program.takesJobs(), takesJobs);
    }
    EXPECT_EQ(program.text("labelState"), Program::kReady) << "after a good bill";
}

TEST(ErrorPolicy, AFailedReadingIsOfferedAgainUntilItSucceedsOrTheOperatorDeclines)
{
    Program program({.printer = sim::PrinterFamily::Px3100});
    program.start();
    const FmException unreadable(-1006, "unreadable");

    program.shop.printer().inject(
        {.kind = sim::PrinterFault::Drop, .at = "ESC I", .times = sim::PrinterFault::kAlways});
    program.desktop.answer({QMessageBox::Yes, QMessageBox::Cancel});
    program.window->error(unreadable);
    EXPECT_THAT(program.desktop.takeTexts(), ElementsAre(kRepeatQuestion, kRepeatQuestion));
    EXPECT_THAT(program.sandbox.read("fmerr.bin"), HasSubstr("getPrinterInfo"));
    EXPECT_EQ(program.text("labelState"), Program::kAttention);
    EXPECT_FALSE(program.takesJobs());

    program.shop.printer().clearFaults();
    program.desktop.answer({QMessageBox::Yes});
    program.window->error(unreadable);
    EXPECT_EQ(program.text("labelState"), Program::kReady);
    EXPECT_TRUE(program.takesJobs());
}

TEST(ErrorPolicy, AfterAStartWithoutThePrinterBillsWaitUntilTheOperatorConnectsIt)
{
    Program program;
    program.shop.printer().switchOff();
    program.start();
    EXPECT_EQ(program.desktop.nextBox().icon, QMessageBox::Critical);
    EXPECT_FALSE(program.takesJobs());
    screenshot(*program.window, "main-attention");

    program.shop.printer().switchOn();
    program.choose("PripojenidUR21001");
    EXPECT_EQ(program.text("statusNotice"), "Tlačiareň je pripojená");
    EXPECT_EQ(program.text("labelState"), Program::kReady);
    EXPECT_TRUE(program.takesJobs());

    program.shop.printer().setCondition(sim::PrinterCondition::Busy);
    program.choose("PripojenidUR21001");
    EXPECT_EQ(program.desktop.nextBox().text, "Printer is busy");
}

TEST(ErrorPolicy, ASaveShowsTheStateThatItLeavesThePrinterIn)
{
    using Change = std::function<void(sim::Printer&)>;
    const Change switchOff = [](sim::Printer& printer) { printer.switchOff(); };
    const Change switchOn = [](sim::Printer& printer) { printer.switchOn(); };
    const Change occupy = [](sim::Printer& printer) { printer.setCondition(sim::PrinterCondition::Busy); };
    const struct {
        const char* name;
        sim::ShopOptions options;
        Change beforeStart;
        const char* stateAfterStart;
        Change beforeSave;
        const char* stateAfterSave;
    } cases[] = {
        {"no printer", {.settings = {{"PRINTER", {{"type", "-1"}}}}}, {}, Program::kAttention, {}, Program::kAttention},
        {"a busy printer", {}, {}, Program::kReady, occupy, Program::kAttention},
        {"a printer switched on", {}, switchOff, Program::kAttention, switchOn, Program::kReady},
    };
    for (const auto& [name, options, beforeStart, stateAfterStart, beforeSave, stateAfterSave] : cases) {
        SCOPED_TRACE(name);
        Program program(options);
        if (beforeStart)
            beforeStart(program.shop.printer());
        program.start();
        EXPECT_EQ(program.text("labelState"), stateAfterStart);
        if (beforeSave)
            beforeSave(program.shop.printer());
        program.saveConfiguration();
        EXPECT_EQ(program.text("labelState"), stateAfterSave);
    }
}

/// What the till has sent, up to the end of the answer to `ESC I`.
std::string answerToEscI(platform::TcpClient& pos)
{
    std::string received;
    (void)waitFor([&] {
        if (pos.waitForInput(1, 0ms))
            received += pos.take(std::string::npos);
        return received.ends_with('\x03');
    });
    return received;
}

/// The box is the operator's: the POS that asks for the outcome meanwhile has it at once. A sale that it sends
/// meanwhile is not made behind the operator's back.
TEST(ErrorPolicy, WhileTheOperatorReadsOfAFailedJobThePosHasItsAnswer)
{
    Program program({.listener = sim::JobListener::Tcp});
    program.start();
    platform::TcpClient pos;
    pos.connect("127.0.0.1", program.shop.listenerPort(), 5s);
    ASSERT_TRUE(pos.waitForInput(8, 5s));
    ASSERT_EQ(pos.take(8), "RK3100 1");
    std::vector<std::string> answers;
    program.desktop.onBox = [&](QMessageBox&) {
        pos.write("\033I\033e", 5s);
        answers.push_back(answerToEscI(pos));
        program.shop.printer().setCondition(sim::PrinterCondition::Ready);
        pos.write(Program::exampleReceipt() + "\033I\033e", 5s);
        answers.push_back(answerToEscI(pos));
    };

    program.shop.printer().setCondition(sim::PrinterCondition::Busy);
    pos.write(Program::exampleReceipt(), 5s);
    EXPECT_EQ(program.desktop.nextBox().icon, QMessageBox::Critical);
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_THAT(answers[0], StartsWith("-510\r\nNONE\r\n"));
    EXPECT_EQ(answers[1], answers[0]) << "The failure says more than that the sale was not taken";
    EXPECT_EQ(program.shop.server().registeredCount(), 0U);

    program.desktop.onBox = nullptr;
    pos.write(Program::exampleReceipt() + "\033I\033e", 5s);
    EXPECT_THAT(answerToEscI(pos), StartsWith("1\r\n")) << "Once the box is closed the POS is served again";
    EXPECT_EQ(program.shop.server().registeredCount(), 1U);
}

/// The operator's reconnect may wait a silence of the CHDU out; a POS that asks for its outcome meanwhile has it during
/// that silence, while the window's own thread waits for the reconnect.
TEST(ErrorPolicy, DuringTheOperatorsReconnectThePosHasItsAnswer)
{
    Program program({.listener = sim::JobListener::Tcp});
    const auto quickly = [&](std::chrono::milliseconds timeout) {
        program.shop.printer().waitUntilQuiet();
        return timeout / 2000;
    };
    program.start();
    platform::TcpClient pos;
    pos.connect("127.0.0.1", program.shop.listenerPort(), 5s);
    ASSERT_TRUE(pos.waitForInput(8, 5s));
    ASSERT_EQ(pos.take(8), "RK3100 1");
    program.clock.setTimeoutRule(quickly);  // Not before: it shortens the POS's own waits too.
    program.shop.printer().inject(
        {.kind = sim::PrinterFault::Silence, .at = "W XO", .times = sim::PrinterFault::kAlways});
    program.desktop.answer({QMessageBox::No});  // To trying the record again.
    pos.write(Program::exampleReceipt() + "\033I\033e", 5s);
    EXPECT_THAT(answerToEscI(pos), StartsWith("1\r\n")) << "It stands, though the CHDU lacks it";
    program.desktop.takeTexts();
    const std::string record = program.sandbox.read("info.txt");

    std::optional<std::string> answerInSilence;
    std::atomic<bool> isPosWaiting = false;
    program.clock.setTimeoutRule([&](std::chrono::milliseconds timeout) {
        if (isPosWaiting)
            return timeout;
        if (!answerInSilence) {  // The reconnect's first wait for the CHDU.
            isPosWaiting = true;
            pos.write("\033I\033e", 5s);
            // Long enough for any till to answer; one that cannot answer before the silence ends lets it pass.
            answerInSilence = pos.waitForInput(record.size() + 1, 20s) ? pos.take(std::string::npos) : "";
            isPosWaiting = false;
        }
        return quickly(timeout);
    });
    program.choose("PripojenidUR21001");
    program.clock.setTimeoutRule(quickly);
    EXPECT_EQ(answerInSilence, record + "\003");
    EXPECT_EQ(program.shop.server().registeredCount(), 1U);
}

/// A POS that connects while a box whose text holds `notice` is on view, asks for its last document, and sends `next`.
struct PosDuringBox {
    PosDuringBox(Program& program, const char* notice, const std::string& next = {})
    {
        program.desktop.onBox = [this, &program, notice, next](QMessageBox& box) {
            if (!box.text().contains(notice) || record)
                return;
            record = program.sandbox.read("info.txt");
            pos.connect("127.0.0.1", program.shop.listenerPort(), 5s);
            ASSERT_TRUE(pos.waitForInput(8, 5s));
            ASSERT_EQ(pos.take(8), "RK3100 1");
            pos.write("\033I\033e", 5s);
            answer = answerToEscI(pos);
            pos.write(next, 5s);
        };
    }

    platform::TcpClient pos;
    std::optional<std::string> record;  ///< As the status file held it meanwhile.
    std::string answer;
};

/// A start may wait for the operator to read its notice. A POS that asks meanwhile for its last document has the record
/// that the start has settled at once; a sale that it sends then waits, and is made once the start has ended.
TEST(ErrorPolicy, WhileTheOperatorReadsAStartsNoticeThePosHasItsAnswer)
{
    Program program({.listener = sim::JobListener::Tcp, .identity = {.notAfter = 1'743'000'000}});  // 26 March 2025.
    PosDuringBox pos(program, "POZOR", Program::exampleReceipt());
    program.start();
    ASSERT_TRUE(pos.record) << "The start showed its notice";
    EXPECT_EQ(pos.answer, *pos.record + "\003");
    EXPECT_TRUE(waitFor([&] { return program.shop.server().registeredCount() == 1; }));
    pos.pos.write("\033I\033e", 5s);
    EXPECT_THAT(answerToEscI(pos.pos), StartsWith("1\r\n"));
}

/// The notices and errors that a start shows before it has settled the record of the last document come once it has, so
/// that a POS that asks meanwhile has that record at once, also from a till that nobody attends.
TEST(ErrorPolicy, ThePosHasItsAnswerWhileTheStartShowsANoticeOfItsFirstSteps)
{
    const auto sellAndEnd = [](Program& program) {
        program.start();
        platform::TcpClient pos;
        pos.connect("127.0.0.1", program.shop.listenerPort(), 5s);
        pos.write(Program::exampleReceipt() + "\033I\033e", 5s);
        EXPECT_THAT(answerToEscI(pos), HasSubstr("1\r\n"));
        program.reopen();
    };
    const auto leaveAStandingSale = [&](Program& program) {
        std::string marker;
        program.shop.server().setObserver([&](const auto&) { marker = program.sandbox.read("pending.ini"); });
        sellAndEnd(program);
        program.sandbox.write("pending.ini", marker);
    };
    const auto foreignMarker = [](Program& program) { program.sandbox.write("pending.ini", "not the till's own"); };
    const auto switchOff = [&](Program& program) {
        sellAndEnd(program);
        program.shop.printer().switchOff();
    };
    const struct {
        const char* notice;
        std::function<void(Program&)> before;
    } cases[] = {
        {"Koncove zariadenia PX3100WIN je nepodporovane.", {}},
        {"Program sa skončil počas spracovania dokladu 25031400001.", leaveAStandingSale},
        {"Záznam rozpracovaných dokladov sa nepoužil", foreignMarker},
        {"Nepodarilo sa načítať verziu tlačiarne", switchOff},
    };
    for (const auto& [notice, before] : cases) {
        SCOPED_TRACE(notice);
        Program program({.listener = sim::JobListener::Tcp, .settings = {{"GENERAL", {{"storeXml", "0"}}}}});
        if (before)
            before(program);
        PosDuringBox pos(program, notice);
        program.start();
        ASSERT_TRUE(pos.record) << "The start showed its notice";
        EXPECT_EQ(pos.answer, *pos.record + "\003");
    }
}

/// A question of the model may have a No that cannot be undone, such as the last chance to print a receipt, so only
/// its own two buttons answer it, in the operator's language.
TEST(ErrorPolicy, TheModelsQuestionsAreAnsweredOnlyByYesOrNo)
{
    Program program;
    program.start();
    Lang::loadLanguage("EN");
    std::vector<std::string> captions;
    bool isOpenAfterEscape = false;
    program.desktop.onBox = [&](QMessageBox& box) {
        captions.clear();
        for (const QAbstractButton* button : box.buttons())
            captions.push_back(button->text().toStdString());
        QTest::keyClick(&box, Qt::Key_Escape);
        box.close();
        isOpenAfterEscape = box.isVisible();
    };
    program.desktop.answer({QMessageBox::No});
    EXPECT_FALSE(program.window->ask(qm3100::bll::printNowQuestion("2612290001")));
    EXPECT_TRUE(isOpenAfterEscape) << "Neither Escape nor the close button answers";
    EXPECT_THAT(captions, testing::UnorderedElementsAre("&Yes", "&No"));
    program.desktop.answer({QMessageBox::No});
    EXPECT_FALSE(program.window->ask(qm3100::bll::chduRetryQuestion()));
    EXPECT_THAT(program.desktop.takeTexts(),
                ElementsAre("Document 2612290001 stands, but was not printed, and no copy of it can be printed from "
                            "the CHDU. Print it now?",
                            "The document could not be saved in the CHDU.\nTry again?"));
    EXPECT_TRUE(program.window->ask("?")) << "Enter means Yes";
    Lang::loadLanguage("SK");
}

/// Where nothing on the disk tells whether eKasa holds the number that the next receipt would take, the POS's
/// reconnect lets no receipt take it: only the operator's own, whose question names that number, and only on Yes.
TEST(ErrorPolicy, OnlyTheOperatorsReconnectLetsReceiptsTakeNumbersThatNothingOnTheDiskTellsOf)
{
    Program program({.settings = {{"GENERAL", {{"storeXml", "0"}}}}});
    program.sandbox.write("pending.ini", "not the till's own");
    program.start();
    program.desktop.takeTexts();
    const auto isRefused = [&] {
        program.sell();
        return std::filesystem::remove(program.sandbox.folder() / "blocek.err");
    };
    EXPECT_TRUE(isRefused());
    EXPECT_THAT(program.desktop.takeTexts(), testing::Contains(HasSubstr("Ďalší doklad by dostal číslo 25031400001.")));

    program.send(0xFF05);
    EXPECT_TRUE(isRefused());
    program.desktop.answer({QMessageBox::No});
    program.choose("PripojenidUR21001");
    const std::vector<std::string> texts = program.desktop.takeTexts();
    EXPECT_EQ(std::ranges::count_if(
                  texts, [](const std::string& text) { return text.find("Overili ste") != std::string::npos; }),
              1);
    EXPECT_THAT(texts, testing::Contains(HasSubstr("Overili ste v eKase, že doklad 25031400001 neeviduje?")));
    EXPECT_TRUE(isRefused());
    EXPECT_EQ(program.shop.server().requests().size(), 0u);

    program.desktop.answer({QMessageBox::Yes});
    program.choose("PripojenidUR21001");
    EXPECT_FALSE(isRefused());
    EXPECT_EQ(program.shop.server().requests().size(), 1u);
}

/// The question that would let receipts take a number that eKasa may hold is answered No by Enter, and the Enter is the
/// question's: a box that comes meanwhile, such as the refusal of a receipt that the POS sends, waits behind it.
TEST(ErrorPolicy, AnEnterAtTheQuestionThatLetsNumbersGoKeepsThemHeld)
{
    Program program({.settings = {{"GENERAL", {{"storeXml", "0"}}}}});
    program.sandbox.write("pending.ini", "not the till's own");
    program.start();
    program.desktop.takeTexts();
    const char refusal[] = "Doklad sa nevydal.";
    bool isRefusing = false;
    bool isPressed = false;
    std::string pressedAt;
    program.desktop.leavesOpen = [&](QMessageBox& box) {
        if (isPressed || (!isRefusing && !box.text().contains("Overili ste")))
            return false;
        if (!isRefusing) {
            isRefusing = true;
            platform::mainThread().post([&] { program.window->error(FmException(-507, refusal)); });
        } else {
            isPressed = true;
            pressedAt = box.text().toStdString();
            QTest::keyClick(&box, Qt::Key_Return);
        }
        return true;
    };
    program.choose("PripojenidUR21001");
    EXPECT_THAT(pressedAt, HasSubstr("Overili ste v eKase, že doklad 25031400001 neeviduje?"));
    EXPECT_THAT(program.desktop.takeTexts(), ElementsAre(refusal)) << "Shown once the question was answered";

    program.sell();
    EXPECT_TRUE(std::filesystem::exists(program.sandbox.folder() / "blocek.err")) << "The number is still held";
    EXPECT_EQ(program.shop.server().requests().size(), 0u);
}

}  // namespace
}  // namespace nolta::test
