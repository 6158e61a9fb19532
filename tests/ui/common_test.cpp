/*
 * Exercises the shared window helpers: handlers, message boxes, forms, the worker and the styles.
 * The fixture supplies a sandbox and a desktop that answers message boxes and hands over their
 * texts. The tests run on the main thread, so posted tasks and callbacks get their turn only while
 * a test waits or processes events.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>

#include "platform/code_page.h"
#include "support/recorders.h"
#include "ui/common/form.h"
#include "ui/common/handlers.h"
#include "ui/common/message_box.h"
#include "ui/common/styles.h"
#include "ui/common/widgets.h"
#include "ui/common/worker.h"
#include "ui/support/desktop.h"

namespace nolta::test {
namespace {

using namespace qm3100::ui;
using testing::ElementsAre;

class WindowKit : public testing::Test {
protected:
    Sandbox sandbox;
    // Built from the sandbox, so it must be declared after it; it is then also destroyed first.
    Desktop desktop{sandbox};
};

TEST_F(WindowKit, LogsAndShowsWhatAHandlerOrAPostedTaskRaises)
{
    RecordingLog log;
    QPushButton button;
    on(&button, &QPushButton::clicked, [] { throw FmException(-7, "Tlačiareň"_cp1250); });
    button.click();
    // An exception without a code of its own is logged as -999. The tags must reach the box as
    // plain characters, not as bold text.
    platform::mainThread().postAfter(std::chrono::milliseconds(1), [] { throw std::runtime_error("<b>late</b>"); });

    EXPECT_EQ(desktop.nextBox().text, "Tlačiareň");
    EXPECT_EQ(desktop.nextBox().text, "<b>late</b>");
    EXPECT_THAT(log.entries.all(), ElementsAre(Coded{-7, "Tlačiareň"_cp1250}, Coded{-999, "<b>late</b>"}));
}

TEST_F(WindowKit, OnlyYesIsConsent)
{
    desktop.answer({QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel});
    EXPECT_TRUE(askYesNoCancel("?"));
    EXPECT_FALSE(askYesNoCancel("?"));
    EXPECT_FALSE(askYesNoCancel("?"));
    EXPECT_FALSE(confirm("Enter means No"));
}

TEST_F(WindowKit, AFormMovesOnWithEnterAndClosesWithEscape)
{
    // Slovak writes the decimal separator as a comma, so the typed "1.5" has to arrive as "1,5".
    // The default is process-wide and is put back at the end.
    QLocale::setDefault(QLocale::Slovak);
    Form form("form");
    auto* layout = new QVBoxLayout(&form);
    auto* amount = named<QLineEdit>("amount");
    auto* print = named<QPushButton>("print");
    layout->addWidget(amount);
    layout->addWidget(print);
    useDecimalKeys(amount);
    int printed = 0;
    on(print, &QPushButton::clicked, [&] { ++printed; });

    const auto use = [&] {
        amount->setFocus();
        // The "\r" only moves the focus to the button; it takes a second Enter there to print,
        // hence the count of 0 here and 1 at the end.
        QTest::keyClicks(amount, "1.5\r");
        EXPECT_EQ(amount->text(), "1,5");
        EXPECT_EQ(form.focusWidget(), print);
        EXPECT_EQ(printed, 0);
        QTest::keyClick(print, Qt::Key_Return);
        QTest::keyClick(print, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    };
    EXPECT_TRUE(whileShown(
        form, [&] { form.showModal(); }, use));
    EXPECT_EQ(printed, 1);
    QLocale::setDefault(QLocale::system());
}

TEST_F(WindowKit, AWorkerRunsOneTaskAtATimeAndCanBeJoinedWhileItWaitsForTheMainThread)
{
    RecordingUi ui;
    Worker worker;
    bool done = false;
    ASSERT_TRUE(worker.start([] { throw FmException(-7, "failed"); }, [&] { done = !worker.isRunning(); }));
    // No event is processed between the two calls, so the worker has to count as busy even if the
    // first task has already failed.
    EXPECT_FALSE(worker.start([] {}));
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_THAT(ui.errors.all(), ElementsAre(Coded{-7, "failed"}));

    bool served = false;
    // The task waits for the main thread while that thread waits in join(), which would be a
    // deadlock if join() did not serve such calls. The completion callback must not run after a
    // join.
    ASSERT_TRUE(worker.start([&] { platform::mainThread().synchronize([&] { served = true; }); }, [] { FAIL(); }));
    worker.join();
    // Gives a callback that was queued by mistake the chance to run and fail the test.
    QCoreApplication::processEvents();
    EXPECT_TRUE(served);
}

TEST_F(WindowKit, AStyleThatCannotBeAppliedGivesRubyGraphite)
{
    EXPECT_EQ(storedStyle(), "RK3100WIN");
    for (const std::string& name : styleNames()) {
        ASSERT_TRUE(storeStyle(name));
        applyStyle(storedStyle());
        EXPECT_EQ(activeStyle(), name);
    }
    std::filesystem::remove(sandbox.folder() / "rk3100win.vsf");
    for (const char* name : {"RK3100WIN", "rk3100win", "Marble"}) {
        // Moves away from the fallback first; otherwise the second name would pass on what the
        // first had left active.
        applyStyle("Sky");
        applyStyle(name);
        EXPECT_EQ(activeStyle(), "Ruby Graphite") << name;
    }
}

}  // namespace
}  // namespace nolta::test
