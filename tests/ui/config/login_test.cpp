/*
 * Checks who gets into the configuration window, what each right opens, and how users' rights and
 * passwords are edited. Logging in opens the window anew, which drops switches that were not
 * saved. Rights and passwords are edited for the user picked in a list, kept while another user is
 * picked, and stored together by one save. In the settings Admin is USER0, Manager USER1 and User
 * USER2.
 */
#include <QComboBox>
#include <QLineEdit>

#include "ui/config/config_window.h"

namespace nolta::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

class ConfigLogin : public ConfigWindow {
protected:
    bool isLoggedIn() const { return find(form, "Panel_config").isVisible(); }

    /// The page buttons and the pages that can be used.
    std::vector<std::string> usable() const
    {
        // A widget in Qt counts as disabled when its parent is, so gbEmail is listed only together
        // with the card it lies on. Names come out in this fixed order, which the expected lists
        // have to follow.
        std::vector<std::string> names;
        for (const char* name : {"btnListener", "cardFiles", "btnConnection", "cardConnect", "btnEKasa", "cardId",
                                 "btnDphEmail", "cardDphEmail", "btnPx2100", "cardPx2100", "gbEmail", "btnUser",
                                 "cardUsers", "btnExpert", "cardExpert"}) {
            if (isEnabled(name))
                names.emplace_back(name);
        }
        return names;
    }

    /// Where Tab leads, once round.
    std::vector<std::string> tabRound()
    {
        std::vector<std::string> names;
        // The empty list lets the first pass through; after that the walk ends when the focus is
        // back where it began.
        for (const QWidget* first = form.focusWidget(); names.empty() || form.focusWidget() != first;) {
            names.push_back(focused());
            QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
            // Ends the walk if Tab gets caught in a circle that does not include the first widget.
            if (names.size() > 100)
                break;
        }
        return names;
    }
};

TEST_F(ConfigLogin, TakesOnlyAUsersOwnPasswordAndIsAskedAtEveryOpening)
{
    // Gives Manager a password of his own, so that the common one must be refused for him.
    install({.settings = {{"USER1", {{"pass", "another"}}}}});
    // In turn: wrong case, nothing, the stored hash itself, a name in the wrong case, and another
    // user's password.
    const std::pair<const char*, const char*> refused[] = {
        {"Admin", "Tajne"}, {"Admin", ""}, {"Admin", kPasswordHash}, {"admin", kPassword}, {"Manager", kPassword}};
    for (const auto& [user, password] : refused) {
        logIn(user, password);
        EXPECT_FALSE(isLoggedIn()) << user << ' ' << password;
        EXPECT_TRUE(find(form, "labelWrongPass").isVisible());
    }

    logIn();
    ASSERT_TRUE(isLoggedIn());
    typeInto("editExtension", "new");
    QTest::keyClick(form.focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());

    open();
    EXPECT_FALSE(isLoggedIn());
    EXPECT_FALSE(find(form, "labelWrongPass").isVisible());
    EXPECT_EQ(text("editLoginPass"), "");
    // The unsaved text survives closing and opening the window, but the configuration still holds
    // the old extension.
    EXPECT_EQ(text("editExtension"), "new");
    EXPECT_EQ(sandbox.config().paths.extension, "err");
}

TEST_F(ConfigLogin, WorksByKeyboardWhichReachesNothingThatIsCoveredOrHidden)
{
    install();
    open();
    EXPECT_THAT(tabRound(), ElementsAre("editLoginPass", "buttonLogin", "comboLoginName"))
        << "A password typed at once never lands in the name, in clear text";
    type("tajne\n");
    ASSERT_TRUE(isLoggedIn());

    // The first press goes from the first page button to the next, the second passes over the
    // three buttons that the window does not offer.
    for (const char* page : {"btnConnection", "btnUser"}) {
        QTest::keyClick(form.focusWidget(), Qt::Key_Down);
        EXPECT_EQ(focused(), page);
    }
    EXPECT_THAT(tabRound(), ElementsAre("btnUser", "btnSaveConfig", "comboUserName", "editUserPass", "swFiles",
                                        "swConnection", "swUsers", "swExpert"));
}

TEST_F(ConfigLogin, ShowsThePasswordOnlyWhileItsButtonIsHeld)
{
    install();
    open();
    const auto& password = find<QLineEdit>(form, "editLoginPass");
    // Press and release are sent apart, since a click would leave no moment to look at the field
    // in between.
    QTest::mousePress(&find(form, "Button2"), Qt::LeftButton);
    EXPECT_EQ(password.echoMode(), QLineEdit::Normal);
    QTest::mouseRelease(&find(form, "Button2"), Qt::LeftButton);
    EXPECT_EQ(password.echoMode(), QLineEdit::Password);
}

TEST_F(ConfigLogin, EachRightOpensExactlyItsPages)
{
    // The e-mail right opens nothing by itself, because its group lies on the cardPx2100 page;
    // with both rights the group is usable too.
    const std::pair<std::vector<const char*>, std::vector<std::string>> cases[] = {
        {{}, {}},
        {{"swFiles"}, {"btnListener", "cardFiles"}},
        {{"swConnection"}, {"btnConnection", "cardConnect"}},
        {{"swEKasa"}, {"btnEKasa", "cardId"}},
        {{"swDPH"}, {"btnDphEmail", "cardDphEmail"}},
        {{"swPx2100Right"}, {"btnPx2100", "cardPx2100"}},
        {{"swPx2100Right", "swEmail"}, {"btnPx2100", "cardPx2100", "gbEmail"}},
        {{"swEmail", "swUserRound"}, {}},
        {{"swUsers"}, {"btnUser", "cardUsers"}},
        {{"swExpert"}, {"btnExpert", "cardExpert"}},
    };
    // Logs in as Admin each time, since User mostly lacks the right to edit users.
    const auto setRightsOfUser = [this](const auto& switches, const char* state) {
        logIn();
        goTo("btnUser");
        choose("comboUserName", "User");
        for (const char* name : switches)
            set(name, state);
        save();
    };
    install();
    for (const auto& [switches, pages] : cases) {
        setRightsOfUser(switches, "1");
        logIn("User");
        EXPECT_THAT(usable(), ElementsAreArray(pages));
        // These stay out of sight even for a user who has the right to them.
        for (const char* neverOffered : {"btnEKasa", "btnDphEmail", "btnPx2100"})
            EXPECT_FALSE(find(form, neverOffered).isVisible());
        // Takes the rights back, so that the next case starts from none.
        setRightsOfUser(switches, "0");
    }
}

TEST_F(ConfigLogin, APx3100KeepsTheIdentityPageClosed)
{
    run({.printer = sim::PrinterFamily::Px3100});
    EXPECT_FALSE(isEnabled("cardId"));
    EXPECT_TRUE(isEnabled("cardPx2100"));
}

TEST_F(ConfigLogin, ARightSwitchedByKeyboardCountsAtOnceButIsLostUnlessSaved)
{
    install();
    const StoredSettings before = stored();
    const auto switchOffExpert = [this] {
        logIn();
        EXPECT_TRUE(isEnabled("btnExpert"));
        goTo("btnUser");
        QTest::keyClick(&find(form, "swExpert"), Qt::Key_Space);
        EXPECT_FALSE(isEnabled("btnExpert"));
    };
    switchOffExpert();
    // The second round begins by finding the button enabled again, which shows that logging in
    // anew discarded the first change.
    switchOffExpert();

    choose("comboUserName", "Manager");
    EXPECT_TRUE(isOn("swExpert"));
    QTest::keyClick(&find(form, "swFiles"), Qt::Key_Space);
    // Admin is the one logged in, so taking the right from Manager leaves the window's own buttons
    // alone.
    EXPECT_TRUE(isEnabled("btnListener"));
    save();
    // One save stores the changes to both users, though just Manager was on view.
    EXPECT_EQ(changes(before, stored()), (StoredSettings{{"USER0 expert", "0"}, {"USER1 listener", "0"}}));
}

TEST_F(ConfigLogin, ANewPasswordGoesToTheUserForWhomItWasTyped)
{
    install({.settings = {{"USER1", {{"pass", "old"}}}, {"USER2", {{"pass", "old"}}}}});
    const StoredSettings before = stored();
    logIn();
    goTo("btnUser");
    // Enter in an empty field must not count as a new password: no USER0 entry turns up among the
    // changes below.
    typeInto("editUserPass", "\n");

    choose("comboUserName", "Manager");
    typeInto("editUserPass", "tajne\n");
    choose("comboUserName", "User");
    // The field is emptied on changing the user, so what was typed for Manager cannot pass to
    // User.
    EXPECT_EQ(text("editUserPass"), "");
    find(form, "editUserPass").setFocus();
    fill("editUserPass", "kôň");  // The field is not left before the save.
    save();

    // printf kôň | iconv -t CP1250 | openssl dgst -sha256 -binary | base64
    EXPECT_EQ(changes(before, stored()),
              (StoredSettings{{"USER1 pass", kPasswordHash},
                              {"USER2 pass", "PSceJ1PcubIRb1c9ti+p9tJi/+I+Shziyp3nXHGAqn8="}}));
    EXPECT_EQ(text("editUserPass"), "");
    EXPECT_EQ(find<QComboBox>(form, "comboUserName").count(), 3);
}

}  // namespace
}  // namespace nolta::test
