/*
 * Covers the way of the authentication and identity documents from files, through their checks, to
 * the texts that are stored and loaded again. `validateAuthData` returns a verdict and a message
 * for documents that can be read, while the `Auth` constructors throw when a file is missing or is
 * not XML. Messages come in code page 1250 and are converted to UTF-8 before they are compared.
 */
#include "ekasa/client/auth.h"

#include <gmock/gmock.h>

#include "ekasa/client/fixtures.h"
#include "platform/code_page.h"

namespace nolta::EKasa {
namespace {

using test::verdictOn;
using test::without;

class AuthDocuments : public test::EKasaClientTest {
protected:
    // Renames the register in the XML text only. The certificate inside the key store keeps the
    // issued code.
    std::string withAlias(const std::string& alias) const
    {
        return replaceAll(issued.authenticationXml, issued.cashRegisterCode, alias);
    }
};

TEST_F(AuthDocuments, AreAcceptedOnlyWhenTheyNameOneRegister)
{
    const std::string& authentication = issued.authenticationXml;
    const std::string& identity = issued.identityXml;
    const std::string otherCode = "88820201234560002";
    // An expired certificate is accepted below, but with a message, so a caller must look at the
    // message even after true.
    const std::string expired =
        sim::makeTestIdentity({.notAfter = test::moment("2025-03-01T00:00:00")}).authenticationXml;

    struct Case {
        std::string authentication, identity, password;
        bool accepted;
        std::string message;
    };
    // Spaces in the alias are ignored, hyphens are not. In the fifth case both texts carry the
    // same other code and are still refused, because the certificate names the issued one.
    const Case cases[] = {
        {authentication, identity, "heslo", true, "untouched"},
        {withAlias("888 2020123456 0001"), identity, "heslo", true, "untouched"},
        {expired, identity, "heslo", true, "Certifikát je neplatný"},
        {withAlias("888-2020123456-0001"), identity, "heslo", false, "ORP sa nezhodujú"},
        {withAlias(otherCode), replaceAll(identity, issued.cashRegisterCode, otherCode), "heslo", false,
         "ORP sa nezhodujú"},
        {authentication, identity, "", false, "Zadajte heslo k EET certifikatu"},
        {without(authentication, "eu:KeyStoreType"), identity, "heslo", false,
         "Xml dokument nie je v správnom formáte"},
        {authentication, without(identity, "eu:PhysicalAddress"), "heslo", false, "Bad xml structure"},
        {authentication, replaceAll(identity, "36123456", "1"), "heslo", false,
         "Hodnota IČO nie je podla wsdl šablóny"},
    };
    for (const Case& c : cases) {
        // The initial text shows whether the call wrote a message at all.
        std::string message = "untouched";
        EXPECT_EQ(validateAuthData(Auth(c.authentication, c.identity, c.password), message), c.accepted) << c.message;
        EXPECT_EQ(cp1250ToUtf8(message), c.message);
    }
}

TEST_F(AuthDocuments, GoFromFilesToTheTextsThatTheChduKeeps)
{
    const Auth::Files files{sandbox.path("kľúč.xml"_cp1250), sandbox.path("identity.xml")};
    // Each step mends one fault and expects the next to be reported: first the authentication
    // file, then the identity file, then its content.
    const auto load = [&] { Auth(files, "heslo"); };
    EXPECT_EQ(verdictOn(load),
              "-1116 Autentifikačný úbor: '" + cp1250ToUtf8(files.authenticationPath) + "' neexistuje!");
    // The file starts with a UTF-8 byte order mark and has accents in its name; neither may stop
    // the import.
    sandbox.write("kľúč.xml"_cp1250, "\xEF\xBB\xBF" + issued.authenticationXml);
    EXPECT_EQ(verdictOn(load), "-1116 Identifikačný súbor: '" + files.identityPath + "' neexistuje!");
    sandbox.write("identity.xml", "not XML");
    EXPECT_EQ(verdictOn(load), "-1116 Xml data sa nepodarilo načítať");
    sandbox.write("identity.xml", issued.identityXml);

    const Auth imported(files, "heslo");
    EXPECT_EQ(imported.certificateData(), issued.keyStoreBase64);
    // The stored text begins at the root element, without an XML declaration, and keeps the line
    // breaks and tabs of the file.
    EXPECT_THAT(imported.identityText(), testing::StartsWith("<eu:IdentityData "));
    EXPECT_THAT(imported.identityText(), testing::HasSubstr(">\n\t<eu:Dic>2020123456</eu:Dic>\n"));

    // Builds a second object from the texts of the first, as after loading them from storage. It
    // must lead to the same certificate and company name.
    const Auth stored(imported.authenticationText(), imported.identityText(), imported.password());
    EXPECT_EQ(AuthData(stored).keyStore()->certificateBase64(), keyStore.certificateBase64());
    EXPECT_EQ(identityFromDocuments(stored)->corporateBodyFullName(), "Žltý kôň s.r.o.");
    // The password is empty too, yet it is the unreadable XML that is reported.
    EXPECT_EQ(verdictOn([&] { Auth("not XML", issued.identityXml, ""); }), "-1116 Xml data sa nepodarilo načítať");
}

}  // namespace
}  // namespace nolta::EKasa
