/*
 * Builds signed receipt and location requests and hands their text to the simulator's server code,
 * which checks the signature, PKP and OKP independently of the client. The path for sending again
 * starts from that text: it is parsed into a new envelope, given a new header and signature, and
 * inspected once more. The client, key store and clock come from the fixture, so a test changes
 * them between the first sending and the second to imitate time passing or a new certificate.
 * Further tests damage requests to see which check refuses them and that a failed attempt leaves
 * the envelope untouched.
 */
#include <gmock/gmock.h>

#include "ekasa/client/fixtures.h"
#include "ekasa/client/request_signer.h"
#include "ekasa/client/resend.h"
#include "ekasa/model/software_id.h"
#include "foundation/date_time.h"
#include "simulators/ekasa/ekasa_request.h"
#include "support/recorders.h"

namespace nolta::EKasa {
namespace {

using test::failureOf;
using test::kNow;
using test::verdictOn;
using testing::HasSubstr;
using testing::Not;

// Holds what tends to get lost in XML: letters of several bytes, markup characters, both kinds of
// quotes, a tab and a CRLF. A parser turns a literal tab or line break in an attribute into a
// space, so these survive only as character references.
const std::string kAwkwardText = "Čučoriedky & <ľad> \"Ťava\"\t'1'\r\n2";
// The moment set by the clock in resent(), with the summer offset +02:00.
const std::string kLater = "2025-07-01T10:00:00+02:00";

/// What the server's own code makes of the request.
sim::EkasaRequest inspect(const Envelope& request)
{
    // The check is not fatal: a refused request is reported and still returned. Tests that expect
    // a refusal therefore call the simulator directly.
    sim::EkasaRequest seen = sim::inspectEkasaRequest(request.toString());
    EXPECT_EQ(seen.errorCode, 0) << seen.errorText;
    return seen;
}

class Request : public test::EKasaClientTest {
protected:
    /// The request as it is sent again, in summer, after a stay in the CHDU.
    sim::EkasaRequest resent(const Envelope& request, DocumentDates dates = DocumentDates::Keep)
    {
        // The clock moves first, because preparing the request takes its new dates from it. It
        // stays moved for the rest of the test.
        clock.set("2025-07-01T10:00:00");
        // Works on a copy read from the text, as after storage, so the caller's envelope keeps its
        // first form for comparison.
        Envelope stored(request.toString());
        prepareResend(client, stored, keyStore, dates);
        return inspect(stored);
    }
};

TEST_F(Request, ForAReceiptHasExactlyTheAgreedForm)
{
    // Set so that the header carries Exception='true'; together with a sending count of 3 this
    // makes both attributes differ from their usual values.
    client.setException(true);
    const auto request = requestFor(sale().setSendingCount(3));
    const sim::EkasaRequest seen = inspect(*request);

    // The expected text uses single quotes and is converted just before the comparison. The Uuid,
    // certificate, digest, signature, PKP and OKP are filled in from the key store and the
    // request, since they differ between runs; inspect() has already had them checked. The rest is
    // literal, so a change in the order of attributes or in the place of a namespace declaration
    // shows up here.
    const std::string wss = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-";
    const std::string wsu = "xmlns:wsu='" + wss + "wssecurity-utility-1.0.xsd'";
    const std::string x509 = "ValueType='" + wss + "x509-token-profile-1.0#X509v3'";
    // Begins inside an open tag and closes it, so the same piece serves both the canonicalization
    // method and the transform.
    const std::string c14n =
        "Algorithm='http://www.w3.org/2001/10/xml-exc-c14n#'>"
        "<ec:InclusiveNamespaces xmlns:ec='http://www.w3.org/2001/10/xml-exc-c14n#'/>";
    // clang-format off
    const std::string expected =
        "<?xml version='1.0'?><soap-env:Envelope xmlns:soap-env='http://www.w3.org/2003/05/soap-envelope'>"
        "<soap-env:Header><wsse:Security " + wsu + " xmlns:wsse='" + wss + "wssecurity-secext-1.0.xsd'>"
          "<wsse:BinarySecurityToken EncodingType='" + wss + "soap-message-security-1.0#Base64Binary' "
            "wsu:Id='id-TheWsuId' " + x509 + ">" + keyStore.certificateBase64() + "</wsse:BinarySecurityToken>"
          "<ds:Signature Id='id-TheSignature' xmlns:ds='http://www.w3.org/2000/09/xmldsig#'><ds:SignedInfo>"
            "<ds:CanonicalizationMethod " + c14n + "</ds:CanonicalizationMethod>"
            "<ds:SignatureMethod Algorithm='http://www.w3.org/2001/04/xmldsig-more#rsa-sha256'/>"
            "<ds:Reference URI='#id-TheBodyId'><ds:Transforms><ds:Transform " + c14n + "</ds:Transform></ds:Transforms>"
              "<ds:DigestMethod Algorithm='http://www.w3.org/2001/04/xmlenc#sha256'/>"
              "<ds:DigestValue>" + request->head().digestValue.text().get() + "</ds:DigestValue>"
            "</ds:Reference></ds:SignedInfo>"
            "<ds:SignatureValue>" + request->head().signatureValue.text().get() + "</ds:SignatureValue>"
            "<ds:KeyInfo Id='TheKeyInfo'><wsse:SecurityTokenReference wsu:Id='id-TheSecurityTokenReference'>"
              "<wsse:Reference " + x509 + " URI='#id-TheWsuId'/></wsse:SecurityTokenReference></ds:KeyInfo>"
        "</ds:Signature></wsse:Security></soap-env:Header>"
        "<soap-env:Body " + wsu + " wsu:Id='id-TheBodyId'>"
          "<ekasa:RegisterReceiptRequest xmlns:ekasa='http://financnasprava.sk/ekasa/schema/v2'>"
            "<ekasa:Header RequestDate='" + kNow + "' SwId='" + softwareId() + "' Uuid='" + seen.header.at("Uuid") + "' "
              "Exception='true' SendingCount='3'/>"
            "<ekasa:ReceiptData Amount='12.30' IssueDate='" + kNow + "' CreateDate='" + kNow + "' ReceiptNumber='42' "
              "Paragon='0' ReceiptType='PD' "
              "Dic='2020123456' IcDph='SK2020123456' Ico='36123456' CashRegisterCode='88820201234560001'><ekasa:Items>"
              "<ekasa:Item ItemType='K' VatRate='23.00' Name='Tovar' Price='12.30' Quantity='1.0000'/>"
            "</ekasa:Items></ekasa:ReceiptData><ekasa:ValidationCode>"
              "<ekasa:PKP cipher='RSA2048' digest='SHA256' encoding='base64'>" + seen.pkp + "</ekasa:PKP>"
              "<ekasa:OKP digest='SHA1' encoding='base16'>" + seen.okp + "</ekasa:OKP>"
        "</ekasa:ValidationCode></ekasa:RegisterReceiptRequest></soap-env:Body></soap-env:Envelope>";
    // clang-format on
    EXPECT_EQ(request->toString(), replaceAll(expected, "'", "\""));
    // The input of the PKP is six fields joined by bars: tax number, register code, receipt type,
    // receipt number, date and amount, written just as they stand in the request.
    EXPECT_EQ(pkpInput(*request), "2020123456|88820201234560001|PD|42|" + kNow + "|12.30");
    EXPECT_EQ(request->pkp(), seen.pkp);
    EXPECT_EQ(request->okp(), seen.okp);
}

TEST_F(Request, OfEveryReceiptTypePassesTheServersCheck)
{
    clock.set("2024-12-31T12:00:00");  // While the VAT amounts, whose names sort in tricky ways, were still sent.
    // Each case gives the amount as sent and whether items go with it. The first adds up 12.30,
    // 1.19 and 1 to 14.49. An invoice takes its own amount, and a withdrawal of 5 is sent as
    // -5.00; neither has items.
    const std::tuple<ReceiptData, const char*, bool> cases[] = {
        {sale({{"1NNN", 12.30}, {"2NNN", 1.19}, {"3NNN", 1}}), "14.49", true},
        {sale().setParagonNumber(7), "12.30", true},
        {sale().setReceiptType(ReceiptType::Invalid), "12.30", true},
        {sale({}).setReceiptType(ReceiptType::Invoice).setInvoiceNumber("F1").setInvoiceAmount(50), "50.00", false},
        {sale().setReceiptType(ReceiptType::Withdrawal).setAmount(5), "-5.00", false},
    };
    for (const auto& [receipt, amount, hasItems] : cases) {
        const sim::EkasaRequest seen = inspect(*requestFor(receipt));
        EXPECT_EQ(seen.data.at("Amount"), amount);
        EXPECT_EQ(contains(seen.xml, "ekasa:Items"), hasItems) << amount;
        EXPECT_EQ(seen.header.at("Exception"), "false");
    }

    // A withdrawal turns the sign, so 0.004 becomes -0.004, which plain rounding to two places
    // would print as -0.00. The sign must not reach the signed text.
    const auto minusZero = requestFor(sale({}).setReceiptType(ReceiptType::Withdrawal).setAmount(0.004));
    EXPECT_THAT(pkpInput(*minusZero), testing::EndsWith("|0.00"));
}

TEST_F(Request, CarriesAwkwardTextsThroughSigningAndResending)
{
    const auto receipt = requestFor(sale({}).addItem(test::itemOf({"1NNN", 1}).setName(kAwkwardText)));
    EXPECT_EQ(inspect(*receipt).items.at(0).at("Name"), kAwkwardText);
    // This goes through one more round of writing and parsing than the check above, so text that
    // is escaped twice or normalized would show here.
    EXPECT_EQ(resent(*receipt).items.at(0).at("Name"), kAwkwardText);

    // A location's text is element content and not an attribute, so it follows other rules. The
    // single space is there because parsers often drop text that is nothing but white space.
    for (const std::string& text : {kAwkwardText, std::string(" ")}) {
        const auto location = client.buildLocationRequest(Other(text), keyStore);
        EXPECT_EQ(inspect(*location).locationText, text);
        EXPECT_EQ(resent(*location).locationText, text);
    }
}

TEST_F(Request, ForALocationNamesTheRegisterAndThePlace)
{
    // Coordinates are written with six decimals: 17.1 becomes 17.100000. The first argument is
    // AxisX.
    const auto request = client.buildLocationRequest(Gps(17.1, 48.148598), keyStore);
    const sim::EkasaRequest seen = inspect(*request);
    EXPECT_TRUE(seen.isLocation && request->isLocation());
    EXPECT_THAT(seen.xml, HasSubstr(R"( SendingCount="1"/><ekasa:LocationData Dic="2020123456" )"
                                    R"(CashRegisterCode="88820201234560001" CreateDate=")" +
                                    kNow +
                                    R"("><ekasa:Location>)"
                                    R"(<ekasa:Gps AxisX="17.100000" AxisY="48.148598"/></ekasa:Location>)"));
    // The attribute is absent in a location's header, whereas an ordinary receipt sends it as
    // "false".
    EXPECT_THAT(seen.xml, Not(HasSubstr("Exception")));
}

TEST_F(Request, ChangedAfterSigningFailsTheServersCheck)
{
    const std::string xml = requestFor(sale())->toString();
    // Renews just the envelope's signature and leaves PKP and OKP as they were. The altered
    // content thus passes the signature check and reaches the checks behind it.
    const auto signedAgain = [&](const std::string& text) {
        Envelope request(text);
        RequestSigner(keyStore).signEnvelope(request);
        return request.toString();
    };
    // Supplies the original signature value, PKP and OKP, which are then searched for in the text
    // and replaced.
    const Envelope sound(xml);
    const std::string otherAmount = replaceAll(xml, R"(Amount="12.30")", R"(Amount="1.23")");

    // The changed amount fails on the signature when it is not signed again, and on the PKP when
    // it is, because that code was made for 12.30. Putting the PKP in place of the signature value
    // fails on the signature too. A replaced OKP, a renamed SwId and a text cut after 500
    // characters complete the set.
    const std::pair<std::string, int> cases[] = {
        {otherAmount, sim::kEkasaBadSignature},
        {replaceAll(xml, sound.head().signatureValue.text().get(), sound.pkp()), sim::kEkasaBadSignature},
        {signedAgain(otherAmount), sim::kEkasaBadPkp},
        {signedAgain(replaceAll(xml, sound.okp(), std::string(44, '0'))), sim::kEkasaBadOkp},
        {signedAgain(replaceAll(xml, " SwId=", " Other=")), sim::kEkasaBadInput},
        {xml.substr(0, 500), sim::kEkasaBadInput},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(sim::inspectEkasaRequest(text).errorCode, code);
}

TEST_F(Request, SentAgainKeepsTheDocumentAndRenewsTheRest)
{
    const auto request = requestFor(sale());
    const sim::EkasaRequest first = inspect(*request);
    const sim::TestIdentity renewed = sim::makeTestIdentity();
    // Replaced after the first request was signed and before it is sent again, so the two sendings
    // carry different certificates.
    keyStore = OpenSSL::Pkcs12(renewed.keyStore, renewed.password);

    const sim::EkasaRequest second = resent(*request);
    EXPECT_EQ(second.header.at("SendingCount"), "2");
    EXPECT_EQ(second.header.at("RequestDate"), kLater);
    EXPECT_NE(second.header.at("Uuid"), first.header.at("Uuid"));
    EXPECT_THAT(second.xml, HasSubstr(">" + keyStore.certificateBase64() + "<"));
    // From the receipt data to the end of the text nothing may change, PKP and OKP included. These
    // were made with the old key and stay valid for the document although the envelope around them
    // is signed with the new one.
    EXPECT_THAT(second.xml, testing::EndsWith(first.xml.substr(first.xml.find("<ekasa:ReceiptData"))));
    EXPECT_EQ(formatTime(requestCreateDate(Envelope(second.xml)), kIsoDateTimeFormat), "2025-03-14T09:26:53");
}

TEST_F(Request, WithRenewedDatesGetsNewCodesButAParagonKeepsItsIssueDate)
{
    const auto receipt = requestFor(sale());
    const auto paragon = requestFor(sale().setParagonNumber(7));
    const auto location = client.buildLocationRequest(Gps(17, 48), keyStore);

    // With renewed dates the codes are computed anew, as the date is part of the PKP's input. The
    // helper inspects the result, so the new codes have also passed the server's check.
    const Envelope renewed(resent(*receipt, DocumentDates::Renew).xml);
    EXPECT_EQ(renewed.createDate(), kLater);
    EXPECT_EQ(renewed.issueDate(), kLater);
    EXPECT_NE(renewed.okp(), receipt->okp());

    const Envelope renewedParagon(resent(*paragon, DocumentDates::Renew).xml);
    EXPECT_EQ(renewedParagon.createDate(), kLater);
    // A paragon was issued by hand earlier, so its issue date is a fact that sending again must
    // not move; its create date does move.
    EXPECT_EQ(renewedParagon.issueDate(), kNow);

    EXPECT_EQ(resent(*location, DocumentDates::Renew).data.at("CreateDate"), kLater);
}

TEST_F(Request, IsLeftAsItWasWhenItCannotBeSentAgain)
{
    const std::string xml = requestFor(sale())->toString();
    // Without a count there is nothing to raise by one, so the request is refused rather than
    // given a count of its own.
    Envelope uncounted(replaceAll(xml, R"( SendingCount="1")", ""));
    EXPECT_EQ(verdictOn([&] { prepareResend(client, uncounted, keyStore); }), "-1122 Xml node not found: SendingCount");

    Envelope request(xml);
    // The clock is set back to before the request was made, which gives a refusal with its own
    // code. It stays there, so the next attempt has both a wrong clock and no identity, and it is
    // the identity that is reported.
    clock.set("2020-06-30T12:00:00");
    EXPECT_EQ(failureOf([&] { prepareResend(client, request, keyStore); }).code, -506);
    client.setIdentity(nullptr);
    EXPECT_EQ(failureOf([&] { prepareResend(client, request, keyStore); }).text, "corpBody is not set");
    // Two attempts have failed on this envelope by now, and its text is still the same. It can be
    // tried again later once the cause is gone.
    EXPECT_EQ(request.toString(), xml);

    EXPECT_EQ(failureOf([&] { requestFor(sale()); }).text, "corpBody is not set");
    EXPECT_EQ(failureOf([&] { client.buildLocationRequest(Gps(17, 48), keyStore); }).text, "corpBody is not set");
}

TEST_F(Request, NestedBeyondReasonIsNotSignedAgain)
{
    // Each dot turns into one tag, giving 100,000 opening tags followed by as many closing ones.
    // Code that calls itself for each level could run out of stack at that depth.
    const std::string levels(100'000, '.');
    const std::string nest = replaceAll(levels, ".", "<a>") + replaceAll(levels, ".", "</a>");
    // Reading the text succeeds; the refusal comes with the attempt to send it again, as an
    // ordinary coded error.
    Envelope damaged(replaceAll(requestFor(sale())->toString(), "<ekasa:Items>", nest + "<ekasa:Items>"));
    EXPECT_EQ(failureOf([&] { prepareResend(client, damaged, keyStore); }).code, -1122);
}

TEST(StoredRequest, IsReadUnderAnyPrefixButOnlyWhenItIsWhole)
{
    // Reading happens in the constructor, so the verdict is either "accepted" or the code and
    // message of its exception.
    const auto verdictOnBody = [](const std::string& body) {
        return verdictOn([&] { Envelope("<env:Envelope><env:Body>" + body + "</env:Body></env:Envelope>"); });
    };
    // Mixed prefixes are accepted, even undeclared ones. The cases after it each lack one part:
    // the location's data, what must follow a receipt's data, and a known request in the body.
    EXPECT_EQ(verdictOnBody("<e:RegisterLocationRequest><e:Header/><LocationData/></e:RegisterLocationRequest>"),
              "accepted");
    EXPECT_EQ(verdictOnBody("<RegisterLocationRequest><Header/></RegisterLocationRequest>"),
              "-1114 Nepodarilo sa načítať všetky xml elementy");
    EXPECT_EQ(verdictOnBody("<RegisterReceiptRequest><Header/><ReceiptData/></RegisterReceiptRequest>"),
              "-1122 Xml node not found: Missing node in receipt body");
    EXPECT_EQ(verdictOnBody("<Other/>"), "-1122 Xml node not found: Xml is missing body element");
    // The tag is left open, so this fails in the parser itself. Only the start of the message is
    // compared, as the rest is the parser's own wording.
    EXPECT_THAT(verdictOnBody("<Other>"), testing::StartsWith("-1118 Xml parsing failed: "));
}

}  // namespace
}  // namespace nolta::EKasa
