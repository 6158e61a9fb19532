/*
 * Loads the seller's identity document and checks the three things made from it: the attributes of
 * a request, the header printed on a receipt and the shape of the request UUID. The tests start
 * from one complete document and alter its text, so each shows what a single missing or malformed
 * value does. A missing required element gives no identity, whereas XML that cannot be read or a
 * value against the schema throws.
 */
#include "ekasa/client/identity.h"

#include <gmock/gmock.h>

#include "ekasa/client/fixtures.h"
#include "ekasa/client/receipt_header.h"
#include "ekasa/client/request_header.h"

namespace nolta::EKasa {
namespace {

using test::textOf;
using test::verdictOn;
using test::without;

class IdentityDocument : public test::EKasaClientTest {
protected:
    // Refers to the document held by the base class, which outlives it. Tests change copies of it.
    const std::string& xml = issued.identityXml;
};

TEST_F(IdentityDocument, GivesTheSellersAttributesAndThePrintedHeader)
{
    // Cuts off whatever precedes the first eu: element, since an XML declaration may not stand
    // inside another element. The identity has to be found although the root is a foreign one.
    const auto identity = loadIdentity("<Wrapper>" + xml.substr(xml.find("<eu:")) + "</Wrapper>");
    ASSERT_TRUE(identity);
    EXPECT_TRUE(identity->isComplete());
    EXPECT_EQ(textOf(identityAttributes(*identity)),
              "Dic=2020123456 IcDph=SK2020123456 Ico=36123456 CashRegisterCode=88820201234560001");
    EXPECT_EQ(receiptHeaderText(*identity),
              "Potraviny Ľubica\r\nŽltý kôň s.r.o.\r\nHlavná 345/12\r\n01001 Žilina\r\nSlovenská republika\r\n"
              "Prevádzka\r\nTrhová  7\r\n02201 Čadca\r\n"
              "KP: 88820201234560001  IČO: 36123456\r\nDIČ: 2020123456  IČ DPH: SK2020123456\r\n");
}

TEST_F(IdentityDocument, NeedsNoneOfItsOptionalElements)
{
    // The IČ DPH is emptied while its element stays, and that counts as having none.
    std::string bare = replaceAll(replaceAll(xml, "STANDARD", "PORTABLE"), "SK2020123456", "");
    // Takes out the first element of each name, so it is the seller's own address that loses its
    // building number: "Hlavná 345/12" becomes "Hlavná 345 " with a blank at the end, which the
    // expected text includes.
    for (const char* element : {"eu:Ico", "eu:OrganizationUnitName", "eu:Location", "eu:BuildingNumber"})
        bare = without(bare, element);

    const auto identity = loadIdentity(bare);
    ASSERT_TRUE(identity);
    EXPECT_FALSE(identity->hasIcDph());
    EXPECT_EQ(textOf(identityAttributes(*identity)), "Dic=2020123456 CashRegisterCode=88820201234560001");
    const std::string rule = std::string(40, '-') + "\r\n";
    EXPECT_EQ(receiptHeaderText(*identity),
              "Žltý kôň s.r.o.\r\nHlavná 345 \r\n01001 Žilina\r\nSlovenská republika\r\n" + rule +
                  "Prenosná pokladnica\r\n" + rule + "KP: 88820201234560001\r\nDIČ: 2020123456\r\n");
}

TEST_F(IdentityDocument, IsNoIdentityWithoutARequiredElement)
{
    for (const char* element : {"eu:Dic", "eu:CorporateBodyFullName", "eu:PhysicalAddress", "eu:Country",
                                "eu:StreetName", "eu:OrganizationUnit", "eu:CashRegisterCode", "eu:CashRegisterType"})
        EXPECT_FALSE(loadIdentity(without(xml, element))) << element;
    // Removed together with its value, because taking out the first Municipality would hit Žilina
    // in the seller's address and leave the one of the shop untested.
    EXPECT_FALSE(loadIdentity(replaceAll(xml, "<eu:Municipality>Čadca</eu:Municipality>", "")));

    EXPECT_EQ(verdictOn([] { loadIdentity("<IdentityData>"); }), "-1116 Xml data sa nepodarilo načíta?");
    EXPECT_EQ(verdictOn([] { identityAttributes(Identity()); }), "-1113 DIC\\ORP is not set");
}

TEST_F(IdentityDocument, HoldsItsValuesToTheSchema)
{
    // An empty refusedField means that the document must be accepted with the replacement.
    struct Case {
        std::string value, replacement, refusedField;
    };
    // The DIČ may have 8 or 10 digits but not 9, and the same holds after the capital SK of the IČ
    // DPH. The IČO may have 8 or 12 but not 10, and its element may be left out but not left
    // empty.
    const Case cases[] = {
        {"2020123456", "20201234", ""},
        {"2020123456", "202012345", "DIČ"},
        {"2020123456", "2020123X", "DIČ"},
        {"36123456", "361234560001", ""},
        {"36123456", "3612345600", "IČO"},
        {"36123456", "", "IČO"},
        {"SK2020123456", "SK20201234", ""},
        {"SK2020123456", "sk2020123456", "IČ_DPH"},
        {"SK2020123456", "SK202012345", "IČ_DPH"},
        {"STANDARD", "standard", "CashRegisterType"},
        {"88820201234560001", "888202012345600", "CashRegisterCode"},
        {"Žltý kôň s.r.o.", "", "CorporateBodyFullName"},
        {"Potraviny Ľubica", std::string(1025, 'x'), "OrganizationunitName"},
        {"345", "345/B", ""},
    };
    for (const Case& c : cases) {
        // The angle brackets limit the change to elements that hold exactly this value. Without
        // them "345" would also be replaced inside 2020123456.
        const std::string changed = replaceAll(xml, ">" + c.value + "<", ">" + c.replacement + "<");
        EXPECT_EQ(verdictOn([&] { loadIdentity(changed); }),
                  c.refusedField.empty() ? "accepted" : "-507 Hodnota " + c.refusedField + " nie je podla wsdl šablóny")
            << c.replacement;
    }
}

// The first group is the start of the DIČ, 2020123456. The last is the 12 digits of the ticks that
// follow the leading 1, here 741940813000. The groups between vary, so they are held to a pattern.
TEST_F(IdentityDocument, ShapesTheRequestUuid)
{
    // The clock stands at 1741940813 s, which is 17419408130000000 ticks.
    EXPECT_THAT(makeRequestUuid(*client.identity()),
                testing::MatchesRegex("20201234-2345-[1-5][1-9][0-9]{2}-B[1-9][0-9]{2}-741940813000"));
    // The second group depends on the IČO: without that element it is 9753 instead of 2345.
    EXPECT_THAT(makeRequestUuid(*loadIdentity(without(xml, "eu:Ico"))), testing::StartsWith("20201234-9753-"));
}

}  // namespace
}  // namespace nolta::EKasa
