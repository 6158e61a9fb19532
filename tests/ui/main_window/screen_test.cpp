#include <QAbstractButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <map>

#include <gmock/gmock.h>

#include "ui/common/message_box.h"
#include "ui/main_window/program.h"

namespace nolta::test {
namespace {

std::string describe(const QRect& rect)
{
    return QString("%1x%2%3%4%5%6")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x() < 0 ? "" : "+")
        .arg(rect.x())
        .arg(rect.y() < 0 ? "" : "+")
        .arg(rect.y())
        .toStdString();
}

/// Remembers where each window, frame included, first came on view.
class FirstSight final : public QObject {
public:
    FirstSight() { QCoreApplication::instance()->installEventFilter(this); }

    std::string of(const QWidget& widget) const
    {
        const auto found = frames_.find(widget.windowHandle());
        return found == frames_.end() ? "never seen" : describe(found->second);
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window)
            return false;
        // A window made later may have the address of one that is gone.
        if (event->type() == QEvent::Hide || event->type() == QEvent::PlatformSurface)
            frames_.erase(window);
        else if (event->type() == QEvent::Expose && window->isExposed())
            frames_.try_emplace(window, window->frameGeometry());
        return false;
    }

    std::map<const QWindow*, QRect> frames_;
};

class OnScreen : public testing::Test, protected Program {
protected:
    /// Wholly inside the area that the screen leaves to windows, and there from the moment it came on view: a window
    /// that moves or grows after the window manager has framed it may end up elsewhere than where it believes it is.
    void expectOnScreen(const QWidget& shown)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.windowHandle()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect frame = shown.frameGeometry();
        const QRect area = shown.screen()->availableGeometry();
        EXPECT_TRUE(area.contains(frame)) << describe(frame) << " is not inside " << describe(area);
        EXPECT_EQ(sight.of(shown), describe(frame)) << "moved or grew";
    }

    FirstSight sight;
};

TEST_F(OnScreen, EveryFormOpensWhollyOnTheScreenAfterTheMainWindowWasHidden)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Vyber1", "formOperations"},
        {"uhradafaktury1", "formOperations"},
        {"Poloha1", "formLocation"},
        {"Mincovka1", "formMincovka"},
        {"Info1", "formInfo"},
        {"Prehlady1", "FormPrehlad"},
        {"Odoslaniespravy1", "formEkasaBills"},
    };
    start();
    window->hide();
    for (const auto& [item, name] : cases) {
        SCOPED_TRACE(item);
        QWidget& shown = form(name);
        EXPECT_TRUE(whileShown(
            shown, [&] { choose(item); }, [&] { expectOnScreen(shown); }));
    }
}

TEST_F(OnScreen, EveryBoxOpensWhollyOnTheScreenInItsMiddleAndAsWideAsItsTitle)
{
    start();
    window->hide();
    std::vector<std::string> titles;
    desktop.onBox = [&](QMessageBox& box) {
        SCOPED_TRACE(box.windowTitle().toStdString());
        titles.push_back(box.windowTitle().toStdString());
        expectOnScreen(box);
        QRect middle = box.frameGeometry();
        middle.moveCenter(box.screen()->availableGeometry().center());
        EXPECT_EQ(describe(box.frameGeometry()), describe(middle));
        // The window manager writes the title beside the window's icon and three buttons, with room around each,
        // most often in a bold font of the desktop's size.
        QFont font = box.font();
        font.setBold(true);
        const QFontMetrics metrics(font);
        EXPECT_GE(box.width(), metrics.horizontalAdvance(box.windowTitle()) + 5 * metrics.height());
        for (const QAbstractButton* button : box.buttons())
            EXPECT_TRUE(box.rect().contains(QRect(button->mapTo(&box, QPoint()), button->size())))
                << button->text().toStdString() << " is cut off";
    };
    qm3100::ui::showErrorBox("Zlý doklad");
    qm3100::ui::showBox({.text = "OK", .title = "RK3100 Service"});
    EXPECT_FALSE(qm3100::ui::confirm("?"));
    desktop.answer({QMessageBox::Cancel});
    EXPECT_FALSE(qm3100::ui::askYesNoCancel("Info read has failed,try again?"));
    qm3100::ui::showWarning(QString("Doklad platí a bol doplnený do uzávierok. ").repeated(4));  // It is wrapped.
    qm3100::ui::showInformation(QString("Paper Feed:   false\n").repeated(60));  // Taller than the screen: it scrolls.
    EXPECT_THAT(titles, testing::ElementsAre("RK3100 Error", "RK3100 Service", "RK3100", "RK3100", "RK3100", "RK3100"));
}

}  // namespace
}  // namespace nolta::test
