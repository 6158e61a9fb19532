/*
 * Checks how the location types report themselves: as XML attributes, as printed text and as
 * complete or not. Attributes are compared through textOf, print through the local helper, and
 * refusals through verdictOn. The tests share no objects, so their order does not matter.
 */
#include "ekasa/model/location.h"

#include <sstream>

#include "ekasa/model/fixtures.h"

namespace nolta::EKasa {
namespace {

using namespace test;

// writeText emits code page 1250; converting it lets the expectations stay in UTF-8.
std::string printed(const Location& location)
{
    std::ostringstream out;
    location.writeText(out);
    return cp1250ToUtf8(out.str());
}

TEST(LocationTest, Gps)
{
    const Gps gps(17.5, 48.148598);
    EXPECT_EQ(gps.tagName(), "ekasa:Gps");
    EXPECT_EQ(textOf(gps.attributes()), "AxisX=17.500000 AxisY=48.148598");
    // Attributes carry six decimals, but print shows fewer digits and pads with zeros to nine
    // characters: 48.148598 becomes 0048.1486.
    EXPECT_EQ(printed(gps), "GPS\r\nAxisX:\t0000017.5\r\nAxisY:\t0048.1486\r\n");
    // A negative axis is not incomplete as such: -0.5 passes, while -1 on either axis does not.
    EXPECT_TRUE(Gps(-0.5, 0).isComplete());
    EXPECT_FALSE(Gps(-1, 48).isComplete());
    EXPECT_FALSE(Gps(17, -1).isComplete());
}

TEST(LocationTest, AnAddressSendsOnlyWhatItHasAndNeverItsCountry)
{
    PhysicalAddress address;
    address.setMunicipality("Žilina");
    // The qualified call selects the base class's own check. A town and a street satisfy that one,
    // while PhysicalAddress still asks for more.
    EXPECT_FALSE(address.Address::isComplete());
    address.setStreetName("Dlhá");
    EXPECT_TRUE(address.Address::isComplete());
    EXPECT_FALSE(address.isComplete());
    EXPECT_EQ(textOf(address.attributes()), "StreetName=Dlhá Municipality=Žilina");

    address.setCountry("Česko");
    address.setPropertyRegistrationNumber("12/A");
    address.setPostalCode("01001");
    address.setBuildingNumber("3");
    EXPECT_TRUE(address.isComplete());
    EXPECT_EQ(textOf(address.attributes()),
              "StreetName=Dlhá Municipality=Žilina BuildingNumber=3 PostalCode=01001 PropertyRegistrationNumber=12/A");
    EXPECT_EQ(printed(address),
              "FYZICKÁ ADRESA\r\nMesto:\tŽilina\r\nUlica:\tDlhá\r\nPSČ:\t01001\r\nRegNum:\t12/A\r\nČ.Budovy:\t3\r\n"
              "Štát:\tČesko\r\n");
}

TEST(LocationTest, AnAddressKeepsItsValueWhenANewOneIsTooLong)
{
    struct Field {
        // Setters inherited from Address convert to this pointer type, so one table serves both
        // classes.
        void (PhysicalAddress::*set)(std::string_view);
        std::size_t longest;
        std::string name;
    };
    const Field fields[] = {
        {&Address::setMunicipality, 100, "Municipality"},
        {&Address::setStreetName, 100, "StreetName"},
        {&Address::setBuildingNumber, 20, "BuldingNumber"},
        {&Address::setPostalCode, 5, "PostalCode"},
        {&Address::setPropertyRegistrationNumber, 100, "PropertyRegistrationNumber"},
        {&Address::setPropertyRegistrationNumberDigits, 10, "PropertyRegistrationNumber"},
        {&PhysicalAddress::setCountry, 255, "Country"},
    };
    // A value of the longest length is taken; one character more is refused and leaves the printed
    // text as it was.
    for (const Field& field : fields) {
        PhysicalAddress address;
        (address.*field.set)(std::string(field.longest, '1'));
        const std::string before = printed(address);
        EXPECT_EQ(verdictOn([&] { (address.*field.set)(std::string(field.longest + 1, '2')); }),
                  "-507 Hodnota " + field.name + " nie je podla wsdl šablóny");
        EXPECT_EQ(printed(address), before);
    }
}

TEST(LocationTest, FreeText)
{
    EXPECT_EQ(printed(Other("Stánok č. 5")), "OSTATNÉ\r\nStánok č. 5\r\n");
    // Empty text is refused just like text of 256 characters.
    for (const std::size_t length : {0, 256})
        EXPECT_EQ(verdictOn([&] { return Other(std::string(length, 'x')); }),
                  "-507 Lokalizačný Text nezodpovedá xml šablóne");
}

}  // namespace
}  // namespace nolta::EKasa
