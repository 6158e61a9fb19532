/*
 * Walks through the window's pages in each language, takes a picture of each view and checks that
 * its texts are translated and fit. The settings and the language are in place before the model
 * starts and the window opens. The login view comes first, reached by a wrong password, then the
 * pages, and last the panels that are normally hidden.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "foundation/lang.h"
#include "ui/config/config_window.h"

namespace nolta::test {
namespace {

class ConfigLooks : public ConfigWindow, public testing::WithParamInterface<std::string> {
protected:
    /// Nothing on view shows its key in place of a text, is cut short, or has to be scrolled to sideways.
    void expectLegible(const std::string& view)
    {
        // Layout and repainting are put off to the event loop, so sizes are not final before this.
        settle();
        screenshot(form, "config-" + GetParam() + '-' + view);
        for (const QWidget* widget : form.findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            SCOPED_TRACE(view + ' ' + widget->objectName().toStdString());
            if (const auto* card = qobject_cast<const QScrollArea*>(widget)) {
                // A maximum of 0 means that the scroll bar has nowhere to go, so the content is no
                // wider than the card.
                EXPECT_EQ(card->horizontalScrollBar()->maximum(), 0);
            } else if (qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget)) {
                EXPECT_GE(widget->width(), widget->minimumSizeHint().width());
                const QString shown = widget->property("text").toString();
                // An untranslated caption shows its key, which is the start of the widget's own
                // name: "btnUser" on btnUser would fail. Empty texts are let through first, since
                // any name starts with an empty string.
                EXPECT_TRUE(shown.isEmpty() || !widget->objectName().startsWith(shown));
            }
        }
    }
};

TEST_P(ConfigLooks, EveryPageIsTranslatedAndFitsItsWindow)
{
    const std::pair<const char*, const char*> views[] = {
        {"btnListener", "btnFiles"},
        {"btnListener", "btnTcpServer"},
        {"btnConnection", "btnSerial"},
        {"btnConnection", "btnMessage"},
        {"btnConnection", "btnTcpIp"},
        {"btnUser", ""},
        {"btnExpert", ""},
        {"btnConnection", "btnMoxa"},
        {"btnEKasa", "btnEkasaUser"},
        {"btnEKasa", "btnEkasaImport"},
        {"btnDphEmail", ""},
        {"btnPx2100", "btnDUr2100Settings"},
        {"btnPx2100", "btnHeaderFooter"},
        {"btnPx2100", "btnTenders"},
    };
    install({.settings = {{"GENERAL", {{"lang", GetParam()}}},
                          {"LISTENER:TCP_PEERS", {{"Address0", "10.0.0.7"}, {"Address1", "::1"}, {"Allowed1", "0"}}}}});
    // The fixture starts with no language loaded, and without this the captions would be bare
    // keys.
    Lang::loadLanguage(GetParam());
    startModel();
    form.loadAuth();
    // The off-screen display is smaller than any real one, and a window is opened within the display.
    logIn("Admin", "wrong");
    form.resize(1000, 660);
    expectLegible("login");

    logIn();
    // Logging in opened the window anew and may have changed its size, so it is set again.
    form.resize(1000, 660);
    for (const auto& [page, card] : views) {
        goTo(page, card);
        expectLegible(*card != '\0' ? card : page);
    }

    goTo("btnExpert");
    // Shown by hand, because no button used here brings them up.
    for (const char* hidden : {"PanelFirmware", "sectionFormatting"})
        find(form, hidden).show();
    expectLegible("firmware");
}

// The language also becomes the end of the test's name, so a failure says which one it was.
INSTANTIATE_TEST_SUITE_P(, ConfigLooks, testing::Values("SK", "EN"),
                         [](const auto& language) { return language.param; });

}  // namespace
}  // namespace nolta::test
