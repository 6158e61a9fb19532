/*
 * Drives the eKasa client over real HTTPS against simulated servers and checks what becomes of a
 * document when the answer confirms it, refuses it, gets lost or cannot be trusted to be about it.
 * Exchange talks to the eKasa simulator, whose faults are set before a request goes out; Answers,
 * built on it, sends the same documents to a server that returns whatever reply the test last
 * stored. A result code of 0 confirms, 200 means that no answer came, and -1018 marks an answer in
 * doubt, which arrives as an UnknownResponseException and leaves one line in the recorded log. The
 * certificate file named in the shared config decides which server the client will talk to, so
 * trust() must name the right authority before anything is sent.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "ekasa/client/fixtures.h"
#include "ekasa/client/message_files.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/client/resend.h"
#include "foundation/date_time.h"
#include "platform/code_page.h"
#include "simulators/ekasa/ekasa_replies.h"
#include "simulators/ekasa/ekasa_server.h"
#include "support/recorders.h"

namespace nolta::EKasa {
namespace {

using namespace std::chrono_literals;
using sim::EkasaFault;
using testing::AllOf;
using testing::HasSubstr;

// The code for an answer that carries no Id. A receipt without an Id is not confirmed and gets
// this code, while a location needs none and still gets 0.
constexpr int kMissing = RegistrationResult::kMissingId;
constexpr int kGarbled = errc::kUnknownResponse;  // In doubt.

// Holds one receipt request ready for each test. The members are built in the order of their
// declaration, after those of the base class, so the request can already use the client and key
// store that it is made with.
class Exchange : public test::EKasaClientTest {
protected:
    Exchange()
    {
        // Without this the TLS handshake with the simulator would fail, and each send would end in
        // code 200 instead of the outcome under test.
        trust(server.caCertificatePem());
        server.setTime(test::moment("2025-03-14T09:30:00"));
        // Long enough that a slow run is not taken for a silent server. Tests about silence set a
        // shorter one themselves.
        client.setTimeout(60s);
    }

    // Writes to the same file name at each call, so a second call replaces the authority that the
    // constructor trusted. A test that has to go back to the first authority must write the other
    // one under another name.
    void trust(const std::string& authority)
    {
        sandbox.write("ca.pem", authority);
        config.caFile = sandbox.path("ca.pem");
    }

    // The envelope of the answer lives just until the end of this statement, so the result has to
    // hold its own copies of what it read. Exceptions of the client pass through to the test.
    RegistrationResult send(const Envelope& message) { return RegistrationResult(*client.send(message, server.url())); }

    test::RecordingLog log;
    sim::EkasaServer server;
    // Receipt 42. The same envelope can be sent several times in a test, and a test that needs a
    // second document builds receipt 41 beside it.
    std::unique_ptr<Envelope> request = requestFor(sale());
};

TEST_F(Exchange, RegistersAReceiptAndALocation)
{
    test::Record<std::string> observed;
    // The observer stays set for the whole test. What it saw is compared before the location is
    // sent, because the second document would add another entry.
    server.setObserver([&](const sim::EkasaRequest& seen) { observed.add(seen.xml); });

    const RegistrationResult result = send(*request);
    ASSERT_EQ(result.code(), 0) << result.message();
    EXPECT_THAT(observed.all(), testing::ElementsAre(request->toString()));
    EXPECT_EQ(result.id(), server.requests().at(0).id);
    EXPECT_EQ(result.requestUuid(), server.requests().at(0).header.at("Uuid"));
    EXPECT_EQ(formatTime(result.processDate(), kIsoDateTimeFormat), "2025-03-14T09:30:00");

    // The simulator counts locations together with receipts, which makes two registered documents
    // in the end.
    EXPECT_EQ(send(*client.buildLocationRequest(Other("Trh"), keyStore)).code(), 0);
    EXPECT_EQ(server.registeredCount(), 2U);
}

TEST_F(Exchange, GivesEachFaultOfTheServerItsCode)
{
    const std::string page = "<!DOCTYPE html><html><body><h1>Chyba 500</h1><hr>Služba je nedostupná</body></html>";
    // Each row gives the fault, the code and the message. With 499 the tags are stripped, so that
    // the heading and the text run together without a blank, as in "Chyba 499Služba"; with 500,
    // 502 and 503 the page is kept whole, tags included. An unreachable server gives code 200,
    // which is not an HTTP success here. The last row sends the same request without a fault and
    // must succeed after all the failures before it.
    const std::tuple<EkasaFault, int, std::string> cases[] = {
        {EkasaFault::reject(-105), -105, "Dátová správa bola odmietnutá."},
        {EkasaFault::httpError(499), 499, "Chyba 499Služba je nedostupná"},
        {EkasaFault::httpError(500), 500, page},
        {EkasaFault::httpError(502), 502, replaceAll(page, "500", "502")},
        {EkasaFault::httpError(503), 503, replaceAll(page, "500", "503")},
        {EkasaFault::unreachable(), 200, "EKasa je offline"},
        {EkasaFault::none(), 0, ""},
    };
    for (const auto& [fault, code, message] : cases) {
        server.setFault(fault);
        const auto response = client.send(*request, server.url());
        const RegistrationResult result(*response);
        EXPECT_EQ(result.code(), code);
        EXPECT_EQ(result.message(), message);
        // Of these cases just the unreachable server proves that the request did not go out. It is
        // also the one without an answer, hence without a date of one.
        EXPECT_EQ(result.wasNeverSent(), code == 200) << code;
        EXPECT_EQ(response->responseDate(), code == 200 ? "" : "2025-03-14T09:30:00+01:00") << code;
    }
    // A refusal, an error page and an unreachable server are ordinary outcomes with codes of their
    // own, so none of them belongs in this log.
    EXPECT_THAT(log.entries.all(), testing::IsEmpty());
}

TEST_F(Exchange, NeverRepeatsARequestWhoseAnswerWasLost)
{
    // Requests are counted from one: receipt 41 is answered, and the answer to the second request,
    // receipt 42, is dropped after the server has registered it.
    server.setFaultAt(2, EkasaFault::dropAnswer());
    ASSERT_EQ(send(*requestFor(sale().setReceiptNumber(41))).code(), 0);

    const RegistrationResult lost = send(*request);
    EXPECT_EQ(lost.code(), 200);
    // The code is 200 as for an unreachable server, so this flag is what tells the two apart. Here
    // the document may have been registered, and a caller must not treat it as unsent.
    EXPECT_FALSE(lost.wasNeverSent());
    ASSERT_EQ(server.requests().size(), 2U);

    prepareResend(client, *request, keyStore);
    const RegistrationResult resent = send(*request);
    // The resent request gets the Id that the server gave to the lost one, and the count stays at
    // two. A third registered document would mean that the receipt was booked twice.
    EXPECT_EQ(resent.id(), server.requests().at(1).id);
    EXPECT_EQ(server.registeredCount(), 2U);
}

TEST_F(Exchange, GivesUpOnASilentServer)
{
    client.setTimeout(500ms);
    // A time-out of 500 ms is raised to 2 s, so asking for less here would not make the test any
    // quicker.
    EXPECT_EQ(client.timeout(), 2s);
    server.setFault(EkasaFault::stall());
    EXPECT_EQ(send(*request).code(), 200);
}

TEST_F(Exchange, ThrowsForAnUnreadableAnswerAndBeforeSendingWithoutAStore)
{
    // A plain file takes the name of the folder in which the messages are stored, so the store
    // cannot be created. The exception has to come before the request leaves, which the empty list
    // of requests proves.
    sandbox.write("XML", "in the way");
    EXPECT_THROW(send(*request), XmlStorageException);
    EXPECT_THAT(server.requests(), testing::IsEmpty());

    // With the name free again the store can be made, and the same request now reaches the server
    // and fails on its answer instead.
    std::filesystem::remove(sandbox.folder() / "XML");
    server.setFault(EkasaFault::garbage());
    EXPECT_THROW(send(*request), UnknownResponseException);
}

TEST_F(Exchange, AnAnswerToAnotherRequestConfirmsNothingAndIsLoggedWithBothIdentifiers)
{
    // No request came before this one, so the first log line is checked for the identifier of
    // request 0 alone.
    server.setFault(EkasaFault::staleAnswer());
    EXPECT_THROW(send(*request), UnknownResponseException);
    server.setFault(EkasaFault::none());
    // Registers receipt 41 in between, to give the next stale answer an earlier request to speak
    // of. The second log line must then hold the identifiers of both: request 1, which the answer
    // names, and request 2, which was sent.
    ASSERT_EQ(send(*requestFor(sale().setReceiptNumber(41))).code(), 0);
    server.setFault(EkasaFault::staleAnswer());
    prepareResend(client, *request, keyStore);
    EXPECT_THROW(send(*request), UnknownResponseException);

    const std::vector<sim::EkasaRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 3U);
    const auto uuidOf = [&](std::size_t n) { return requests[n].header.at("Uuid"); };
    EXPECT_THAT(log.entries.all(),
                testing::ElementsAre(testing::FieldsAre(-1018, HasSubstr(uuidOf(0))),
                                     testing::FieldsAre(-1018, AllOf(HasSubstr(uuidOf(1)), HasSubstr(uuidOf(2))))));
    // Receipt 41 is the one document registered. The two requests met by a stale answer count for
    // nothing at the server, and the client must not report them as confirmed.
    EXPECT_EQ(server.registeredCount(), 1U);
}

TEST_F(Exchange, AnAnswerThatWouldConfirmMustNameThisRequestAndOneThatNamesAnotherConfirmsNothing)
{
    const sim::CertificateAuthority authority;
    trust(authority.certificatePem());
    sim::HttpReply reply;
    // The handler reads the reply through a reference, so assigning to it before a request changes
    // what the running server answers.
    sim::HttpsServer service(authority.issueForLoopback(), [&](const sim::HttpRequest&) { return reply; });
    const auto soap = [](std::string_view body) {
        return sim::HttpReply{
            .headers = {{"Content-Type", "application/soap+xml;charset=utf-8"}},
            .body = fmt::format(R"(<env:Envelope xmlns:env="{}" xmlns:ek="{}"><env:Body>{}</env:Body>)"
                                "</env:Envelope>",
                                sim::kSoapNamespace, sim::kEkasaNamespace, body)};
    };
    constexpr int kInDoubt = -1018;
    constexpr int kConfirmsNothing = RegistrationResult::kMissingId;
    const std::unique_ptr<Envelope> location = client.buildLocationRequest(Other("Trh"), keyStore);
    // An answer that would confirm has to name the request: a receipt with an Id but no header is
    // in doubt, and so is a bare location response, since a location is confirmed without an Id. A
    // header that names another request is in doubt even with no data beside it. The last three
    // rows could confirm nothing in any case, so they need no name and give the code for a missing
    // Id.
    const std::tuple<const Envelope*, sim::HttpReply, int> cases[] = {
        {request.get(),
         soap(R"(<ek:RegisterReceiptResponse><ek:ReceiptData Id="O-0123456789ABCDEF0123456789ABCDEF"/>)"
              "</ek:RegisterReceiptResponse>"),
         kInDoubt},
        {location.get(), soap("<ek:RegisterLocationResponse/>"), kInDoubt},
        {request.get(),
         soap(R"(<ek:RegisterReceiptResponse><ek:Header RequestUuid="00000000-0000-0000-B000-000000000000"/>)"
              "</ek:RegisterReceiptResponse>"),
         kInDoubt},
        {request.get(), sim::refusalPageReply(), kConfirmsNothing},
        {location.get(), sim::refusalPageReply(), kConfirmsNothing},
        {request.get(), soap("<ek:RegisterReceiptResponse><ek:ReceiptData/></ek:RegisterReceiptResponse>"),
         kConfirmsNothing},
    };
    for (const auto& [sent, answer, code] : cases) {
        reply = answer;
        // Stays as it is when the client throws, so the empty handler below stands for an answer
        // in doubt.
        int result = kInDoubt;
        try {
            result = RegistrationResult(*client.send(*sent, service.url())).code();
        } catch (const UnknownResponseException&) {
        }
        EXPECT_EQ(result, code) << answer.body;
        // Taking the entries also empties the log, so each case counts its own lines: one for an
        // answer in doubt, none otherwise.
        EXPECT_EQ(log.entries.take().size(), code == kInDoubt ? 1U : 0U) << answer.body;
    }
}

/// A server of our own, whose answer each case sets: its status, its body, and whether the body names this request.
class Answers : public Exchange {
protected:
    // Runs after the base constructor and replaces the simulator's authority with the one of this
    // server. Requests in these tests therefore have to go to the address of the service, not to
    // the simulator.
    Answers() { trust(authority.certificatePem()); }

    /// The code of the result, or -1018 for an answer in doubt, whose cause the xmlLog line will name.
    int codeOf(const Envelope& sent, int status, const std::string& content, const std::string& soapHeader = "")
    {
        // The reply stays set after the call. A test can send once more by itself and get the same
        // answer, which some do to look at the whole result and not just its code. The prefixes
        // env and ek are bound here, so the fragments made by the helpers below are well formed
        // just inside this envelope.
        reply = {.status = status,
                 .headers = {{"Content-Type", "application/soap+xml;charset=utf-8"}},
                 .body = fmt::format(R"(<env:Envelope xmlns:env="{}" xmlns:ek="{}"><env:Header>{}</env:Header>)"
                                     "<env:Body>{}</env:Body></env:Envelope>",
                                     sim::kSoapNamespace, sim::kEkasaNamespace, soapHeader, content)};
        try {
            return RegistrationResult(*client.send(sent, service.url())).code();
        } catch (const UnknownResponseException& unknown) {
            // Set just when the client throws. After an answer that was read, the cause of an
            // earlier call would still stand here, so a test that compares it clears it first.
            cause = unknown.cause();
            return unknown.code();
        }
    }

    // An empty argument still writes the attribute, with an empty value. A header that lacks the
    // attribute altogether is another case and has to be written out by hand.
    static std::string header(std::string_view requestUuid)
    {
        return fmt::format(R"(<ek:Header Uuid="00000000-0000-4000-8000-000000000001" RequestUuid="{}"/>)", requestUuid);
    }

    // The kind goes into the names of three elements, so "Location" gives RegisterLocationResponse
    // around LocationData. The Id is inserted as it is, and a caller has to escape it for XML: a
    // "<" is passed as "&lt;".
    static std::string confirmation(std::string_view requestUuid, std::string_view id,
                                    std::string_view kind = "Receipt")
    {
        return fmt::format(R"(<ek:Register{0}Response>{1}<ek:{0}Data Id="{2}"/></ek:Register{0}Response>)", kind,
                           header(requestUuid), id);
    }

    // A refusal with code -100. The detail is where a test puts a header, or several; an empty one
    // makes a fault that names no request at all.
    static std::string fault(std::string_view detail)
    {
        return fmt::format(R"(<env:Fault ek:EkasaErrorCode="-100"><env:Code><env:Value>env:Sender</env:Value>)"
                           R"(</env:Code><env:Reason><env:Text xml:lang="sk-SK">Chyba</env:Text></env:Reason>)"
                           "<env:Detail>{}</env:Detail></env:Fault>",
                           detail);
    }

    std::string uuidOf(const Envelope& sent) const { return sent.body().header.attribute("Uuid").value(); }

    // The order of these members matters. The service takes its certificate from the authority and
    // its handler reads the reply, so both must be built before it, and both outlive it when the
    // fixture is torn down.
    const sim::CertificateAuthority authority;
    sim::HttpReply reply;
    sim::HttpsServer service{authority.issueForLoopback(), [this](const sim::HttpRequest&) { return reply; }};
    std::string cause;
};

TEST_F(Answers, AFaultOrAStatusThatSpeaksOfAnotherRequestOrAgainstItsBodyLeavesTheDocumentInDoubt)
{
    const std::string mine = uuidOf(*request);
    const std::string other = "00000000-0000-0000-B000-000000000000";
    const std::string id = "O-0123456789ABCDEF0123456789ABCDEF";
    // The fault and the confirmation are each tried with a fitting status and with one that does
    // not fit. A fault about another request is in doubt under 400 and 200 alike, whereas one
    // without a header is taken as a refusal of this request. A confirmation that names the right
    // request is still in doubt under 400, because the status and the body contradict each other.
    const std::tuple<int, std::string, int, std::string> cases[] = {
        {400, fault(header(other)), -1018, "Odpoveď patrí k inej požiadavke: " + other},
        {400, fault(header(mine)), -100, ""},
        {400, fault(""), -100, ""},
        {200, fault(header(other)), -1018, "Odpoveď patrí k inej požiadavke: " + other},
        {400, confirmation(mine, id), -1018, "Odpoveď so stavom HTTP 400 by doklad potvrdila"},
        {200, confirmation(mine, id), 0, ""},
        {200, confirmation(other, id), -1018, "Odpoveď patrí k inej požiadavke: " + other},
        {200, "<ek:RegisterReceiptResponse><ek:ReceiptData Id=\"" + id + "\"/></ek:RegisterReceiptResponse>", -1018,
         "Odpoveď by doklad potvrdila, ale nemenuje jeho požiadavku"},
    };
    for (const auto& [status, content, code, because] : cases) {
        cause.clear();
        EXPECT_EQ(codeOf(*request, status, content), code) << status << " " << content;
        // The client gives its texts in code page 1250 while the literals here are UTF-8, hence
        // the conversion. For answers that are not in doubt the cause must have stayed empty.
        EXPECT_EQ(cause, utf8ToCp1250(because)) << content;
        EXPECT_EQ(log.entries.take().size(), code == -1018 ? 1U : 0U) << content;
    }
}

/// The eKasa header of an answer, a fault's as much as a confirmation's, may stand in the SOAP header.
TEST_F(Answers, AHeaderInTheSoapHeaderNamesTheRequestAsOneInTheBodyDoes)
{
    const std::string mine = uuidOf(*request);
    const std::string other = "00000000-0000-0000-B000-000000000000";
    // Has no header of its own, so the SOAP header alone decides. Without one there, the same body
    // would be in doubt.
    const std::string data = R"(<ek:RegisterReceiptResponse><ek:ReceiptData Id="O-0123456789ABCDEF0123456789ABCDEF"/>)"
                             "</ek:RegisterReceiptResponse>";
    const std::tuple<int, std::string, std::string, int> cases[] = {
        {400, fault(""), header(other), -1018},
        {400, fault(""), header(mine), -100},
        {200, data, header(mine), 0},
        {200, data, header(other), -1018},
    };
    for (const auto& [status, content, soapHeader, code] : cases)
        EXPECT_EQ(codeOf(*request, status, content, soapHeader), code) << soapHeader << content;

    // Called to set the reply again, since the last case left a header that names another request.
    // The result read next must take both identifiers from the SOAP header: that of the request,
    // and that of the answer itself.
    codeOf(*request, 200, data, header(mine));
    const RegistrationResult read(*client.send(*request, service.url()));
    EXPECT_EQ(read.requestUuid() + read.uuid(), mine + "00000000-0000-4000-8000-000000000001");
}

/// Wherever a header names another request or none, before or after naming this one, the answer may be another
/// request's; and a header of another namespace is no eKasa header. Only a fault whose every header names this request,
/// or that has none, refuses this one.
TEST_F(Answers, AHeaderThatNamesAnotherRequestOrNoneAnywhereOrIsOfAnotherNamespaceLeavesTheDocumentInDoubt)
{
    const std::string mine = header(uuidOf(*request));
    const std::string other = header("00000000-0000-0000-B000-000000000000");
    const std::string unnamed = header("");
    // Lacks the attribute, while the one above has it empty. Both count as naming no request.
    const std::string nameless = R"(<ek:Header Uuid="00000000-0000-4000-8000-000000000001"/>)";
    // Puts the attribute itself into the eKasa namespace. That makes it a different attribute from
    // the plain RequestUuid, so the header does not name the request.
    const std::string prefixed = fmt::format(R"(<ek:Header ek:RequestUuid="{}"/>)", uuidOf(*request));
    // Not a header, yet its attribute names another request, which is enough to put a fault in
    // doubt.
    const std::string elsewhere = R"(<ek:Detail RequestUuid="00000000-0000-0000-B000-000000000000"/>)";
    const std::string foreign = fmt::format(R"(<x:Header xmlns:x="urn:other" RequestUuid="{}"/>)", uuidOf(*request));
    // The envelope declares no default namespace, so a header without a prefix belongs to none.
    const std::string unbound = fmt::format(R"(<Header RequestUuid="{}"/>)", uuidOf(*request));
    const std::string data = R"(<ek:ReceiptData Id="O-0123456789ABCDEF0123456789ABCDEF"/>)";
    // Hides the helper of the fixture within this test: it takes ready headers, any number of
    // them, and sets them before the data.
    const auto confirmation = [&](const std::string& headers) {
        return "<ek:RegisterReceiptResponse>" + headers + data + "</ek:RegisterReceiptResponse>";
    };
    // The third field goes into the SOAP body and the fourth into the SOAP header. Each right name
    // is paired with a wrong, empty, absent or foreign one on either side, so reading just the
    // first header found, or just one of the two places, would fail some row.
    const std::tuple<const char*, int, std::string, std::string, int> cases[] = {
        {"fault: this one in the detail, another in the SOAP header", 400, fault(mine), other, -1018},
        {"fault: another in the detail, this one in the SOAP header", 400, fault(other), mine, -1018},
        {"fault: this one, then another, in the detail", 400, fault(mine + other), "", -1018},
        {"fault: another, then this one, in the detail", 400, fault(other + mine), "", -1018},
        {"fault: this one twice", 400, fault(mine), mine, -100},
        {"fault: a header of another namespace", 400, fault(foreign), "", -1018},
        {"fault: a header of no namespace", 400, fault(unbound), "", -1018},
        {"fault: no header at all", 400, fault(""), "", -100},
        {"fault: one that names none", 400, fault(nameless), "", -1018},
        {"fault: one with an empty name", 400, fault(unnamed), "", -1018},
        {"fault: one that names none, and this one", 400, fault(nameless), mine, -1018},
        {"fault: this one, and one with an empty name", 400, fault(mine + unnamed), "", -1018},
        {"fault: one that names it only under a prefix", 400, fault(prefixed), "", -1018},
        {"fault: this one, and another named outside a header", 400, fault(mine + elsewhere), "", -1018},
        {"confirmation: this one, then another", 200, confirmation(mine + other), "", -1018},
        {"confirmation: this one, and another in the SOAP header", 200, confirmation(mine), other, -1018},
        {"confirmation: of another namespace", 200, confirmation(foreign), "", -1018},
        {"confirmation: this one, and one of another namespace", 200, confirmation(mine), foreign, -1018},
        {"confirmation: this one, and one that names none", 200, confirmation(mine), nameless, -1018},
        {"confirmation: this one", 200, confirmation(mine), mine, 0},
    };
    for (const auto& [name, status, content, soapHeader, code] : cases)
        EXPECT_EQ(codeOf(*request, status, content, soapHeader), code) << name;
}

/// eKasa writes its code as a plain decimal integer, and never one of the till's own. Anything else is no refusal.
TEST_F(Answers, OnlyAPlainCodeOfEKasasOwnRefuses)
{
    // A code with a fraction, a plus sign, an exponent, a hexadecimal prefix or a leading blank is
    // replaced by -10003, and so is -1018, which the till uses for its own answers in doubt. The
    // codes -10001, -10003 and -1 come through unchanged but are no rejection, so the code alone
    // does not tell whether eKasa refused the document; isRejection() does.
    const std::pair<std::string, int> cases[] = {
        {"-100", -100},     {"-10", -10},       {"-100.5", -10003}, {"0x10", -10003},
        {"+100", -10003},   {"-1e2", -10003},   {" -100", -10003},  {"-1018", -10003},
        {"-10001", -10001}, {"-10003", -10003}, {"-1", -1},
    };
    for (const auto& [attribute, code] : cases) {
        const std::string content =
            fmt::format(R"(<env:Fault ek:EkasaErrorCode="{}"><env:Reason><env:Text>Chyba</env:Text></env:Reason>)"
                        "</env:Fault>",
                        attribute);
        EXPECT_EQ(codeOf(*request, 400, content), code) << attribute;
        const RegistrationResult result(*client.send(*request, service.url()));  // The same answer again.
        EXPECT_EQ(result.isRejection(), code == -100 || code == -10) << attribute;
    }
}

/// What came with an HTTP status stands in the message store as it came, not as the fault that the till read it into.
TEST_F(Answers, TheMessageStoreKeepsAPageThatCameWithAStatusAsItCame)
{
    // Not well-formed XML: the html element is not closed and &nbsp; is not defined there. The
    // page can therefore be stored unchanged just if the client keeps the original text beside the
    // envelope it hands back.
    const std::string page = "<!DOCTYPE html><html><body><h1>Služba je nedostupná</h1><p>Skúste to&nbsp;neskôr.</body>";
    for (const int status : {503, 499, 500}) {
        reply = {.status = status, .headers = {{"Content-Type", "text/html;charset=utf-8"}}, .body = page};
        const std::unique_ptr<Envelope> answer = client.send(*request, service.url());
        EXPECT_EQ(RegistrationResult(*answer).code(), status);
        MessageFiles(1).saveResponse(*answer);
    }
    std::vector<std::string> kept;
    // The folder is walked in no particular order, which does no harm because the three pages are
    // equal. Three files are expected, so answers to the same request must not overwrite one
    // another.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox.folder() / "XML")) {
        if (entry.path().filename().string().starts_with("RESP"))
            kept.push_back(sandbox.read(std::filesystem::relative(entry.path(), sandbox.folder()).string()));
    }
    EXPECT_THAT(kept, testing::ElementsAre(page, page, page));
}

TEST_F(Answers, OnlyAnIdOfTheSchemesFormConfirms)
{
    const std::unique_ptr<Envelope> location = client.buildLocationRequest(Other("Trh"), keyStore);
    const std::string hex = "0123456789ABCDEF0123456789ABCDEF";
    // An Id is "O-" with 32 hexadecimal digits, in either case. The row with a blank inside and
    // the one ending in G have the right length, so they fail on that one character; a leading
    // blank is not trimmed away. The empty Id is the one row where the two kinds of document
    // differ.
    const std::tuple<std::string, int, int> cases[] = {
        {"O-" + hex, 0, 0},
        {"o-0123456789abcdef0123456789abcdef", 0, 0},
        {"x&lt;y", kGarbled, kGarbled},
        {"O-1", kGarbled, kGarbled},
        {"O-0123456789ABCDEF 0123456789ABCDE", kGarbled, kGarbled},
        {" O-" + hex, kGarbled, kGarbled},
        {"O-" + hex + "0", kGarbled, kGarbled},
        {"O-" + hex.substr(1) + "G", kGarbled, kGarbled},
        {"P-" + hex, kGarbled, kGarbled},
        {"", kMissing, 0},
    };
    for (const auto& [id, receiptCode, locationCode] : cases) {
        EXPECT_EQ(codeOf(*request, 200, confirmation(uuidOf(*request), id)), receiptCode) << id;
        EXPECT_EQ(codeOf(*location, 200, confirmation(uuidOf(*location), id, "Location")), locationCode) << id;
    }
    // Only the garbled ones, which may stand for a document that the server holds, are in doubt, and so logged.
    EXPECT_EQ(log.entries.all().size(), 14U);
}

// Case is the one difference that is overlooked: a missing last character or a blank in the middle
// makes another identifier.
TEST(EKasaIdentifiers, AreTheSameInEitherCase)
{
    EXPECT_TRUE(isSameIdentifier("O-0123ABCDEF", "o-0123abcdef"));
    EXPECT_FALSE(isSameIdentifier("O-0123ABCDEF", "O-0123ABCDE"));
    EXPECT_FALSE(isSameIdentifier("O-0123 ABCDEF", "O-0123ABCDEF"));
}

TEST_F(Exchange, TheRequestIsKnownByItsUuidInEitherCase)
{
    server.setFault(EkasaFault::lowerCaseUuid());
    const RegistrationResult result = send(*request);
    EXPECT_EQ(result.code(), 0);
    const std::string uuid = server.requests().at(0).header.at("Uuid");
    // Guards the test itself. Without a capital letter in the identifier, the lowered answer would
    // equal the request and the comparison would prove nothing.
    ASSERT_THAT(uuid, testing::ContainsRegex("[A-Z]"));
    std::string lowered = uuid;
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which a plain char may have.
    std::ranges::transform(lowered, lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    // The result keeps the identifier as the server wrote it; case is ignored just in the
    // comparison.
    EXPECT_EQ(result.requestUuid(), lowered);
    EXPECT_EQ(result.id(), server.requests().at(0).id);
    EXPECT_THAT(log.entries.all(), testing::IsEmpty());
}

TEST_F(Exchange, SendsNothingToAnUntrustedServerAndLogsWhy)
{
    trust(sim::CertificateAuthority("Someone else").certificatePem());
    // The path of the wrong authority is copied here, before the loop changes the setting. An
    // empty path does not switch the check off: the server is refused then too. A file that cannot
    // be read is reported by its path instead of as a certificate error.
    const std::pair<std::string, std::string> cases[] = {
        {config.caFile, "certificate"},
        {"", "certificate"},
        {sandbox.path("missing.pem"), sandbox.path("missing.pem") + " (caFile) sa nedá prečítať"_cp1250}};
    for (const auto& [caFile, why] : cases) {
        config.caFile = caFile;
        const RegistrationResult result = send(*request);
        EXPECT_EQ(result.code(), 200);
        EXPECT_TRUE(result.wasNeverSent());
        // The three failures follow each other without a success in between, and each still gets a
        // line of its own.
        EXPECT_THAT(log.entries.take(), testing::ElementsAre(testing::FieldsAre(200, HasSubstr(why))));
    }
    EXPECT_THAT(server.requests(), testing::IsEmpty());
}

TEST_F(Exchange, SaysAnUntrustedServerOnceForAsLongAsItStays)
{
    const std::string trusted = config.caFile;
    // Goes into a second file, because the one with the right authority is needed again later in
    // the test.
    sandbox.write("other.pem", sim::CertificateAuthority("Someone else").certificatePem());
    config.caFile = sandbox.path("other.pem");
    // Makes two contacts, one for the clock and one for the receipt. Two calls are thus four
    // failures in a row, of which the log may show one.
    const auto sale = [&] {
        EXPECT_FALSE(client.serverTime(server.url()));
        EXPECT_EQ(send(*request).code(), 200);
    };
    sale();
    sale();
    EXPECT_THAT(log.entries.take(), testing::ElementsAre(testing::FieldsAre(200, HasSubstr("certificate"))));

    const std::string untrusted = config.caFile;
    config.caFile = trusted;
    // A contact that succeeds ends the silence. When the same wrong authority comes back after it,
    // the failure is logged anew.
    EXPECT_EQ(send(*request).code(), 0);
    config.caFile = untrusted;
    sale();
    EXPECT_THAT(log.entries.take(), testing::ElementsAre(testing::FieldsAre(200, HasSubstr("certificate"))));
}

TEST_F(Exchange, ReadsTheServersClockInLocalTime)
{
    // The simulator stands at 09:30 in a zone one hour ahead of UTC, so a time left in UTC would
    // read 08:30 here.
    EXPECT_EQ(formatTime(client.serverTime(server.url()).value(), kIsoDateTimeFormat), "2025-03-14T09:30:00");
    server.setFault(EkasaFault::unreachable());
    // Without an answer there is no time at all, not a default one.
    EXPECT_FALSE(client.serverTime(server.url()));
}

TEST_F(Exchange, OfJsonFollowsTheSameRules)
{
    const sim::CertificateAuthority authority;
    trust(authority.certificatePem());
    test::Record<std::string> seen;
    sim::HttpsServer service(authority.issueForLoopback(), [&](const sim::HttpRequest& received) {
        seen.add(received.method + " " + received.headers.at("content-type") + " " + received.tlsVersion);
        return sim::HttpReply{.status = received.path == "/" ? 200 : 404, .body = "Chýba"};
    });
    HttpClient http(HttpClient::Content::Json);
    http.setTimeout(60s);

    EXPECT_EQ(http.get(service.url()).statusCode, 200);
    // Compared before further requests are made, since the record goes on growing with each of
    // them.
    EXPECT_THAT(seen.all(), testing::ElementsAre("GET application/json TLSv1.2"));
    // The fields are the status, the text, one that is empty here, and whether the request was
    // never sent. The text of an error is converted to code page 1250, whereas the successful post
    // below hands back its body in UTF-8 and has 0 for its status.
    EXPECT_THAT(http.get(service.url("/other")), testing::FieldsAre(404, utf8ToCp1250("Chýba"), "", false));
    EXPECT_THAT(http.post(service.url(), "{}"), testing::FieldsAre(0, "Chýba", "", false));
    EXPECT_EQ(http.options(service.url()).statusCode, 0) << "A reply without a Date tells no time.";
    service.setListening(false);
    // With nobody listening the request was never sent, so the last field is true. A JSON client
    // reports this as 400 with its own text, not with the offline message of the SOAP client.
    EXPECT_THAT(http.get(service.url()), testing::FieldsAre(400, "client error", "", true));
}

/// Each byte of the answer comes well within the time-out, but the whole would take six of them: what has come when
/// twice the time-out has passed is no answer, and the request may have counted.
TEST_F(Exchange, GivesUpOnAnAnswerThatNeverEnds)
{
    const sim::CertificateAuthority authority;
    trust(authority.certificatePem());
    const std::string page(60, 'x');  // At a byte each 200 ms, 12 s.
    sim::HttpsServer service(authority.issueForLoopback(), [&](const sim::HttpRequest&) {
        return sim::HttpReply{.body = page, .delivery = sim::HttpReply::Delivery::Trickle};
    });
    HttpClient http(HttpClient::Content::Soap);
    http.setTimeout(2s);
    // Twice the time-out is 4 s, by when about 20 of the 60 bytes have come. The partial page is
    // thrown away, and the text says offline.
    EXPECT_THAT(http.post(service.url(), "<request/>"),
                testing::FieldsAre(HttpResult::kOffline, "EKasa je offline", "", false));
}

// A ">" outside a tag is ordinary text and stays, while a "<" that is not closed swallows the
// rest: "a<b" leaves "a".
TEST(StripTags, KeepsOnlyWhatStandsOutsideTags)
{
    EXPECT_EQ(stripTags("<p>a > b</p>c"), "a > bc");
    EXPECT_EQ(stripTags("a<b"), "a");
}

}  // namespace
}  // namespace nolta::EKasa
