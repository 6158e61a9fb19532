/*
 * Checks the progress window over a run: start() shows it, progressMade() updates text and count,
 * and end() hides it. The callback given to the constructor receives false when a run begins and
 * true when it ends, so the other forms can be blocked meanwhile. Stopping sets a flag that the
 * next start() resets.
 */
#include "ui/forms/progress_form.h"

#include <QProgressBar>
#include <QTest>
#include <QWindow>

#include <gmock/gmock.h>

#include "ui/common/form.h"
#include "ui/support/desktop.h"

namespace nolta::test {
namespace {

class ProgressWindow : public testing::Test {
protected:
    Sandbox sandbox;
    Desktop desktop{sandbox};
    // Declared before progress, whose callback writes to it, so it outlives that window.
    std::vector<bool> formsEnabled;
    qm3100::ui::TformProgress progress{[this](bool enabled) { formsEnabled.push_back(enabled); }};
};

TEST_F(ProgressWindow, FollowsOneRunAtATime)
{
    // Without a run this has no effect: formsEnabled later holds just the one false and true of
    // the real run.
    progress.end("");
    progress.start("Odosielanie offline dokladov", "first", 3);
    progress.start("Ignored", "", 9);
    EXPECT_EQ(textOf(progress, "labelCount"), "0/3");
    progress.progressMade("second", 1);
    // A count of -1 changes the text and leaves the count at 1/3.
    progress.progressMade("komunikujem s EKasa", -1);
    EXPECT_EQ(textOf(progress, "labelName"), "Odosielanie offline dokladov");
    EXPECT_EQ(textOf(progress, "labelState"), "komunikujem s EKasa");
    EXPECT_EQ(textOf(progress, "labelCount"), "1/3");
    EXPECT_EQ(find<QProgressBar>(progress, "progBar").value(), 1);
    screenshot(progress, "progress");

    progress.end("");
    EXPECT_FALSE(progress.isVisible());
    EXPECT_THAT(formsEnabled, testing::ElementsAre(false, true));
}

TEST_F(ProgressWindow, CanBeStoppedOverAModalFormAndTheNextRunStartsAfresh)
{
    qm3100::ui::Form form("form");
    const auto use = [&] {
        // Starts while the modal form is up, which would normally block input to other windows.
        progress.start("", "", 1);
        QWidget& button = find(progress, "btnSuspend");
        // Only a click that goes through the window is subject to modality.
        QTest::mouseClick(progress.windowHandle(), Qt::LeftButton, {}, button.mapTo(&progress, button.rect().center()));
        EXPECT_TRUE(progress.isSuspended());
        EXPECT_EQ(textOf(progress, "btnSuspend"), "Ruším...");
        progress.end("");
    };
    ASSERT_TRUE(whileShown(
        form, [&] { form.showModal(); }, use));
    progress.start("", "", 1);
    EXPECT_FALSE(progress.isSuspended());
    EXPECT_TRUE(find(progress, "btnSuspend").isEnabled());
}

}  // namespace
}  // namespace nolta::test
