/*
 * Loads answers into an envelope of a given kind and checks what the result makes of them: code,
 * message, identifiers, date and class. The kind matters because a location is confirmed without
 * an ID and a receipt is not. Answers that confirm nothing get codes of the program's own from
 * -10001 to -10003, and the last test sorts codes by what the caller may do next.
 */
#include "ekasa/client/registration_result.h"

#include <gtest/gtest.h>

#include "ekasa/client/envelope.h"
#include "ekasa/model/soap_fault.h"
#include "foundation/date_time.h"
#include "support/sandbox.h"

namespace nolta::EKasa {
namespace {

RegistrationResult resultOf(const std::string& answer, MessageKind kind = MessageKind::ReceiptResponse)
{
    Envelope response(kind);
    response.loadResponse(answer);
    return RegistrationResult(response);
}

// The prefixes used in these answers are not declared anywhere, so they are read by the names
// after the prefix.
std::string soap(const std::string& body)
{
    return "<s:Envelope><s:Header/><s:Body>" + body + "</s:Body></s:Envelope>";
}

TEST(RegistrationResult, ReadsAConfirmation)
{
    const test::Sandbox sandbox;  // In Bratislava.
    const RegistrationResult result = resultOf(soap(
        R"(<R><e:Header Uuid="u" RequestUuid="r" )"
        R"(ProcessDate="2025-03-14T09:27:01+01:00"/><e:ReceiptData Id="O-0123456789ABCDEF0123456789ABCDEF"/></R>)"));
    EXPECT_EQ(result.code(), 0);
    // Joins three values into one comparison: the receipt's ID, then "u" for the answer and "r"
    // for the request.
    EXPECT_EQ(result.idOrCode() + result.uuid() + result.requestUuid(), "O-0123456789ABCDEF0123456789ABCDEFur");
    EXPECT_EQ(formatTime(result.processDate(), kIsoDateTimeFormat), "2025-03-14T09:27:01");
}

TEST(RegistrationResult, DatesAFaultByTheReplyThatBroughtIt)
{
    const test::Sandbox sandbox;
    Envelope response(MessageKind::ReceiptResponse);
    response.loadResponse(soapFaultText(502, ""));
    // A fault carries no ProcessDate, so the date set on the reply takes its place.
    response.setResponseDate("2025-03-14T09:30:00+01:00");
    EXPECT_EQ(formatTime(RegistrationResult(response).processDate(), kIsoDateTimeFormat), "2025-03-14T09:30:00");
}

TEST(RegistrationResult, TakesNothingElseForAConfirmation)
{
    const std::string noId = "Element ID nebol nájdený";
    // A missing ID, a page that is not eKasa's and XML cut short all end as -10002, the last one
    // even though an Id was already there. A fault without a usable code becomes -10003 and keeps
    // its text. Code 0 in a fault is one of these, since 0 taken as it stands would read as
    // success.
    const std::tuple<std::string, MessageKind, int, std::string> cases[] = {
        {soap("<Header/><ReceiptData/>"), MessageKind::ReceiptResponse, -10002, noId},
        {soap("<Header/><LocationData/>"), MessageKind::LocationResponse, 0, ""},
        {"<html><body>Please log in</body></html>", MessageKind::LocationResponse, -10002, noId},
        {"<Envelope><Body><ReceiptData Id='O-1'/><cut", MessageKind::ReceiptResponse, -10002, noId},
        {soap("<s:Fault><s:Reason><s:Text>Zlé</s:Text></s:Reason></s:Fault>"), MessageKind::LocationResponse, -10003,
         "Zlé"},
        {soapFaultText(0, "Zlé"), MessageKind::ReceiptResponse, -10003, "Zlé"},
        {soapFaultText(1, "Zlé"), MessageKind::ReceiptResponse, -10003, "Zlé"},
        {soapFaultText(65537, "Zlé"), MessageKind::ReceiptResponse, -10003, "Zlé"},
    };
    for (const auto& [answer, kind, code, message] : cases) {
        EXPECT_EQ(resultOf(answer, kind).code(), code) << answer;
        EXPECT_EQ(resultOf(answer, kind).message(), message) << answer;
    }
    // An envelope of a request, given in place of a response, yields the same code as no envelope
    // at all.
    EXPECT_EQ(RegistrationResult(Envelope(MessageKind::ReceiptRequest)).code(), -10001);
    EXPECT_EQ(RegistrationResult().code(), -10001);
    EXPECT_EQ(RegistrationResult().message(), "Odpoveď sa nepodarilo overiť");
}

TEST(RegistrationResult, SortsCodesIntoClasses)
{
    struct Class {
        std::vector<int> codes;
        bool offline, mustResend, rejection;
    };
    // The classes overlap: a code can be a rejection and still call for sending again, as -2 does.
    // Neighbouring numbers may differ too, with 502 offline and 503 not.
    const Class classes[] = {
        {{-1, 200, 500, 502}, true, true, false},
        {{-2, -103, -104, -105, -106, -107, -108, -109, -110, -132}, false, true, true},
        {{-10, -102, -111}, false, false, true},
        {{404, 499, 503, -10001, -10002, -10003}, false, false, false},
    };
    for (const Class& expected : classes) {
        for (const int code : expected.codes) {
            SCOPED_TRACE(code);
            const RegistrationResult result = resultOf(soapFaultText(code, ""));
            EXPECT_EQ(result.isOkOrOffline(), expected.offline);
            EXPECT_EQ(result.isOnline(), !expected.offline);
            EXPECT_EQ(result.mustResend(), expected.mustResend);
            EXPECT_EQ(result.isRejection(), expected.rejection);
            // An offline result gives an empty text here and not its code; the others, having no
            // ID, give the code.
            EXPECT_EQ(result.idOrCode(), expected.offline ? "" : std::to_string(code));
        }
    }
}

}  // namespace
}  // namespace nolta::EKasa
