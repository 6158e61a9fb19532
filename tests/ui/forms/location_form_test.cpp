/*
 * Tests how typed entries become one location and how the form has it registered. locationOf()
 * chooses a kind of location from the entries or throws, and entriesOf() turns the result back
 * into entries. The form tests take the same way through the widgets, and the fixture passes the
 * location reported by the callback to showLocation(), so the fields end up with what was read and
 * not with what was typed. An accepted save disables btnSave until enableSave() is called, which
 * the tests do themselves before a second registration.
 */
#include "ui/forms/location_form.h"

#include "ui/forms/counter.h"
#include "ui/forms/location_entries.h"

namespace nolta::qm3100::ui {
namespace {

using namespace testing;

TEST(LocationEntries, TheFirstCompleteKindWins)
{
    // Coordinates, address and free text are all complete here, and they win in that order.
    // Clearing posY leaves half a pair, so the address is taken; clearing the city then leaves the
    // free text. A comma is read as the decimal sign: "17,5" comes back as "17.5".
    LocationEntries entries{.posX = "17,5", .posY = "48.25", .city = "Nitra", .street = "Hlavná", .other = "Trh"};
    EXPECT_EQ(entriesOf(*locationOf(entries)).posX, "17.5");
    entries.posY = "";
    EXPECT_EQ(entriesOf(*locationOf(entries)).street, "Hlavná");
    entries.city = "";
    EXPECT_EQ(entriesOf(*locationOf(entries)).other, "Trh");
}

TEST(LocationEntries, TheFirstWrongValueIsNamed)
{
    // The first case has half a pair and half an address, so no kind is complete. The next two
    // hold two wrong values each and fix the order of the checks: postal code before registration
    // number, registration number before house number. The last ones show that 21 characters are
    // too long for a house number and 256 for a free text.
    const std::pair<LocationEntries, const char*> cases[] = {
        {{.posX = "1", .street = "A"}, "Nie su vyplnen"},
        {{.city = "B", .street = "A", .psc = "811 01", .prn = "x"}, "Hodnota PostalCode"},
        {{.city = "B", .street = "A", .houseNumber = std::string(21, '1'), .prn = "12a"}, "Hodnota PropertyReg"},
        {{.city = "B", .street = "A", .houseNumber = std::string(21, '1')}, "Hodnota BuldingNumber"},
        {{.other = std::string(256, 'x')}, "Lokaliza"},
    };
    for (const auto& refused : cases)
        EXPECT_THAT(test::failureOf([&] { locationOf(refused.first); }).text, StartsWith(refused.second));
}

class LocationForm : public test::CounterWith<TformLocation> {
protected:
    LocationForm()
    {
        callbacks.locationCallback = [this](const EKasa::Location& location) { form.showLocation(location); };
    }

    bool canSave() { return test::find(form, "btnSave").isEnabled(); }
};

TEST_F(LocationForm, RegistersAnAddressAndShowsItAsTheModelReadIt)
{
    start();
    open();
    // An X without a Y does not count as coordinates, so the address is registered, and this
    // leftover is gone once the read location is shown.
    fill("editPosX", "17");
    fill("editCity", "Žilina");
    fill("editStreet", "Ľudovíta Štúra");
    // Enter moves from the house number through the postal code and the registration number to
    // editOther.
    typeInto("editHouseNumber", "5/A\n01001\n1234\n");
    EXPECT_EQ(focused(), "editOther");
    press("btnSave");
    // Checked before the model is idle: the button must be disabled while the registration is
    // still running.
    EXPECT_FALSE(canSave());
    waitUntilIdle();

    ASSERT_THAT(shop->server().requests(), SizeIs(1));
    EXPECT_THAT(shop->server().requests()[0].location,
                UnorderedElementsAre(Pair("Municipality", "Žilina"), Pair("StreetName", "Ľudovíta Štúra"),
                                     Pair("BuildingNumber", "5/A"), Pair("PostalCode", "01001"),
                                     Pair("PropertyRegistrationNumber", "1234")));
    EXPECT_EQ(text("editStreet"), "Ľudovíta Štúra");
    EXPECT_EQ(text("editPosX"), "");
    EXPECT_TRUE(form.isVisible());
    form.enableSave();
    EXPECT_TRUE(canSave());
    test::screenshot(form, "location");
}

/// The entries stay, but an Enter that the operator presses at once, after a registration or when the form opens again,
/// neither registers the same location again, which would be a document of its own, nor closes the form.
TEST_F(LocationForm, EnterRegistersAgainNeitherAfterARegistrationNorAtTheNextOpening)
{
    start();
    open();
    fill("editOther", "Trh");
    test::find(form, "btnSave").setFocus();
    type("\n");
    EXPECT_FALSE(canSave());
    waitUntilIdle();
    // Enabled again on purpose, so that a disabled button is not what stops the next Enter.
    form.enableSave();
    type("\n");
    waitUntilIdle();
    EXPECT_TRUE(form.isVisible());

    form.close();
    open();
    EXPECT_EQ(text("editOther"), "Trh");
    type("\n");
    waitUntilIdle();
    EXPECT_TRUE(form.isVisible());
    EXPECT_THAT(shop->server().requests(), SizeIs(1));
    EXPECT_EQ(focused(), "editPosY") << "Enter moves on to the next entry";
}

TEST_F(LocationForm, RegistersAFreeTextAndCoordinates)
{
    start();
    open();
    fill("editOther", "Trh Žilina & okolie");
    press("btnSave");
    waitUntilIdle();
    EXPECT_EQ(text("editOther"), "Trh Žilina & okolie");

    form.enableSave();
    // The free text still stands in editOther, but coordinates take precedence. The location read
    // back replaces both, so the two fields joined give just "17,5".
    typeInto("editPosX", "17.50\n48,125");
    press("btnSave");
    waitUntilIdle();
    EXPECT_EQ(text("editPosX") + text("editOther"), "17,5");

    const auto requests = shop->server().requests();
    ASSERT_THAT(requests, SizeIs(2));
    EXPECT_EQ(requests[0].locationText, "Trh Žilina & okolie");
    EXPECT_THAT(requests[1].location, UnorderedElementsAre(Pair("AxisX", "17.500000"), Pair("AxisY", "48.125000")));
}

TEST_F(LocationForm, CoordinatesAreTypedWithACommaAndSentWithAPoint)
{
    start(sim::PrinterFamily::Px3100);
    open();
    // The point turns into a comma, while the second comma and the x are dropped, which leaves
    // "17,5".
    typeInto("editPosX", "17.5,x\n48,125");
    EXPECT_EQ(text("editPosX"), "17,5");
    press("btnSave");
    EXPECT_THAT(jobBeginning("\033G"), HasSubstr("^GX17.5000000000^k\r\n^GY48.1250000000^k"));
}

TEST_F(LocationForm, StaysReadyWhenNothingWasSubmitted)
{
    start();
    open();
    // Two refusals: the empty form fails the check of its entries, then the model that is not
    // listening turns the complete one down. Neither may disable btnSave or clear the entry.
    press("btnSave");
    fill("editOther", "Trh");
    model->setListening(false);
    press("btnSave");

    EXPECT_THAT(desktop.takeTexts(), ElementsAre("Nie su vyplnené potrebné údaje", "Printer is busy"));
    EXPECT_TRUE(canSave());
    EXPECT_EQ(text("editOther"), "Trh");
    press("btnCancel");
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace nolta::qm3100::ui
