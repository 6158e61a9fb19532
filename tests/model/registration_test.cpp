#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "foundation/text.h"
#include "model/till.h"
#include "simulators/ekasa/ekasa_replies.h"
#include "storage/sqlite/database.h"
#include "support/file_size_limit.h"

namespace nolta::test {
namespace {

using namespace std::chrono_literals;
using sim::EkasaFault;
using sim::PrinterFault;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

std::string lowered(std::string text)
{
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

class Registration : public testing::Test, protected Till {
protected:
    void sellOffline(int count)
    {
        server().setFault(EkasaFault::unreachable());
        for (int i = 0; i < count; ++i)
            ASSERT_THAT(run(sale()), IsEmpty());
        server().setFault(EkasaFault::none());
    }

    /// "number/sending count" of each request that the server has seen.
    std::vector<std::string> sendings()
    {
        std::vector<std::string> all;
        for (const sim::EkasaRequest& request : server().requests())
            all.push_back(request.data.at("ReceiptNumber") + '/' + request.header.at("SendingCount"));
        return all;
    }
};

TEST_F(Registration, AnOfflineReceiptIsPrintedAndLaterSentWithTheSamePkp)
{
    config().eet.offlineMessage = true;
    sellOffline(1);
    const std::vector<std::string> qrCodes = printer().paper().qrCodes();
    const std::string paper = replaceAll(takePaper(), "\n", "");
    EXPECT_THAT(screen.notices.take(), ElementsAre("Ekasa je offline"));
    EXPECT_EQ(infoLines().at(1), "OFFLINE");
    EXPECT_THAT(sales("SELECT uid FROM Receipt"), ElementsAre(""));

    clock.advance(1h);
    EXPECT_THAT(run(sale()), IsEmpty());
    EXPECT_THAT(sendings(), ElementsAre("2/1", "1/2"));
    const sim::EkasaRequest resent = server().requests().back();
    EXPECT_THAT(paper, HasSubstr("OFFLINE DOKLADOKP: " + resent.okp + "PKP: " + resent.pkp));
    EXPECT_THAT(qrCodes, ElementsAre(testing::MatchesRegex(resent.okp + ":88820201234560001:25031409....:1:12.30")));
    EXPECT_THAT(journal(), ElementsAre("XN 1", "XO 2", "XW 1"));
    EXPECT_THAT(sales("SELECT uid FROM Receipt WHERE number = 1"), ElementsAre(resent.id));
    EXPECT_EQ(infoLines().at(3), "25031400002");
}

TEST_F(Registration, AServerThatIsNotTrustedIsLoggedOnceForAsLongAsItStays)
{
    sandbox.write("other.pem", sim::CertificateAuthority("Someone else").certificatePem());
    config().caFile = sandbox.path("other.pem");
    EXPECT_THAT(run(sale()), IsEmpty());
    EXPECT_THAT(run(sale()), IsEmpty());
    EXPECT_EQ(infoLines().at(1), "OFFLINE");
    EXPECT_THAT(server().requests(), IsEmpty());
    const auto tlsLines = std::ranges::count_if(log.entries.all(), [](const auto& entry) { return entry.code == 200; });
    EXPECT_EQ(tlsLines, 1);
}

TEST_F(Registration, TenAreSentAfterABillAndTheRestAtTheNextStart)
{
    sellOffline(12);
    run(sale());
    EXPECT_EQ(chdu().offlineDocuments().size(), 2u);
    restart();
    EXPECT_THAT(chdu().offlineDocuments(), IsEmpty());
    EXPECT_EQ(server().registeredCount(), 13u);
}

TEST_F(Registration, OnlyTheServersOwnCodeRejectsAnOfflineDocument)
{
    sellOffline(2);
    // An answer in doubt has the document sent again at once; no answer at all leaves it for the next batch.
    const std::pair<EkasaFault, int> faults[] = {{EkasaFault::httpError(503), 2},
                                                 {EkasaFault::garbage(), 2},
                                                 {EkasaFault::dropAnswer(), 1},
                                                 {EkasaFault::staleAnswer(), 2}};
    for (const auto& [fault, sendingsInBatch] : faults) {
        for (int n = 1; n <= sendingsInBatch; ++n)
            server().setFaultAt(n, fault);
        model().sendOfflineBatch(0);
        EXPECT_EQ(chdu().offlineDocuments().size(), 2u);
    }
    model().sendOfflineBatch(0);
    EXPECT_THAT(sendings(), ElementsAre("1/2", "1/3", "1/4", "1/5", "1/6", "1/7", "1/8", "1/9", "2/2"));
    EXPECT_THAT(journal(),
                ElementsAre("XN 1", "XN 2", "XR 1", "XR 1", "XR 1", "XR 1", "XR 1", "XR 1", "XR 1", "XW 1", "XW 2"));
    EXPECT_EQ(server().registeredCount(), 2u);
}

/// A curable objection and then no answer, in one batch: the record counts both sendings, so that no SendingCount comes
/// twice, also after a start.
TEST_F(Registration, AnOfflineDocumentNeverRepeatsASendingCount)
{
    sellOffline(1);
    server().setFaultAt(1, EkasaFault::reject(-104));
    server().setFaultAt(2, EkasaFault::httpError(500));
    model().sendOfflineBatch(0);
    EXPECT_EQ(chdu().offlineDocuments().size(), 1u);
    restart();  // Its own batch sends it again.
    EXPECT_THAT(sendings(), ElementsAre("1/2", "1/3", "1/4"));
    EXPECT_THAT(journal(), ElementsAre("XN 1", "XR 1", "XR 1", "XW 1"));
    EXPECT_EQ(server().registeredCount(), 1u);
}

TEST_F(Registration, ARejectedReceiptUsesUpNoNumberAndTheNextCountsAsItsCorrection)
{
    start();
    takePaper();
    server().setFaultAt(1, EkasaFault::reject(-12));
    EXPECT_THAT(run(sale("5.00")), ElementsAre(-12));
    EXPECT_THAT(lastError, testing::StartsWith("Chyba spracovania správy: -12\r\n"));
    EXPECT_EQ(trim(takePaper()), "");
    EXPECT_EQ(infoLines().at(0), "-12");

    EXPECT_THAT(run(exampleJob("location.txt")), ElementsAre(-1230));
    EXPECT_THAT(run(sale("6.00")), IsEmpty());
    EXPECT_THAT(sendings(), ElementsAre("1/1", "1/2"));
    EXPECT_THAT(journal(), ElementsAre("XE 0", "XO 1"));
    EXPECT_THAT(sales("SELECT number, amount FROM Receipt"), ElementsAre("1|6.0"));
}

TEST_F(Registration, AnObjectionToTheDatesRenewsThemAndTheSaleKeepsItsData)
{
    server().setObserver([this](const sim::EkasaRequest&) { clock.advance(1min); });
    server().setFaultAt(1, EkasaFault::reject(-104));
    EXPECT_THAT(run(receipt(item("Tovar", "1NNN", "1.02"), "1.02", "^nT-7^k")), IsEmpty());

    const std::vector<sim::EkasaRequest> requests = server().requests();
    ASSERT_THAT(sendings(), ElementsAre("1/1", "1/2"));
    EXPECT_GT(requests[1].data.at("CreateDate"), requests[0].data.at("CreateDate"));
    EXPECT_NE(requests[1].okp, requests[0].okp);
    EXPECT_THAT(takePaper(), HasSubstr(requests[1].okp));
    EXPECT_THAT(journal(), ElementsAre("XO 1"));
    EXPECT_THAT(sales("SELECT okp, round(amount, 2), transactionId FROM Receipt"),
                ElementsAre(requests[1].okp + "|1.0|T-7"));
}

TEST_F(Registration, TheDatesStayOfADocumentThatIsPrintedOrWhoseDayHasEnded)
{
    const auto lastTwoShareTheirPkp = [&] {
        const std::vector<sim::EkasaRequest> requests = server().requests();
        return requests.rbegin()[0].pkp == requests.rbegin()[1].pkp;
    };
    server().setObserver([this](const sim::EkasaRequest&) { clock.advance(1min); });
    sellOffline(1);
    server().setFaultAt(1, EkasaFault::reject(-104));
    model().sendOfflineBatch(0);
    EXPECT_TRUE(lastTwoShareTheirPkp());

    clock.set("2025-03-14T23:59:20");
    server().setFaultAt(1, EkasaFault::reject(-104));
    EXPECT_THAT(run(sale()), IsEmpty());
    EXPECT_TRUE(lastTwoShareTheirPkp());
    EXPECT_THAT(sendings(), ElementsAre("1/2", "1/3", "2/1", "2/2"));
}

TEST_F(Registration, RepeatingEndsAtTheSameObjectionOrAfterFiveAttempts)
{
    server().setFault(EkasaFault::reject(-107));
    EXPECT_THAT(run(sale()), ElementsAre(-107));
    EXPECT_EQ(server().requests().size(), 2u);

    for (int attempt = 1; attempt <= 6; ++attempt)
        server().setFaultAt(attempt, EkasaFault::reject(-108 - attempt % 2));
    EXPECT_THAT(run(sale()), ElementsAre(-109));
    EXPECT_EQ(server().requests().size(), 7u);
}

TEST_F(Registration, ARejectedOfflineDocumentMustBeCorrectedBeforeTheNextSale)
{
    sellOffline(2);
    server().setFaultAt(2, EkasaFault::reject(-12));
    EXPECT_THAT(run(sale()), ElementsAre(-12));
    EXPECT_THAT(lastError, HasSubstr("Doklad 25031400001"));
    EXPECT_EQ(infoLines().at(0), "1");
    model().sendOfflineBatch(0);
    EXPECT_THAT(journal(), ElementsAre("XN 1", "XN 2", "XO 3", "XE 1"));

    server().setFaultAt(1, EkasaFault::reject(-12));
    EXPECT_THAT(run(sale()), ElementsAre(-1124));
    EXPECT_THAT(lastError, AllOf(HasSubstr("Doklad 25031400001: "),
                                 HasSubstr("Kým tlačiareň znova nepripojíte, pokladňa neprijme žiadnu úlohu. "
                                           "Odstráňte príčinu odmietnutia a potom tlačiareň pripojte znova")));
    EXPECT_FALSE(model().isAccepting());

    host->connectPrinter();
    EXPECT_THAT(run(sale()), IsEmpty());
    EXPECT_THAT(journal(), ElementsAre("XN 1", "XN 2", "XO 3", "XE 1", "Xw 1", "Xw 1", "XO 4", "XW 2"));
    EXPECT_THAT(sendings(), ElementsAre("3/1", "1/2", "1/3", "1/4", "4/1", "2/2"));
    EXPECT_THAT(sales("SELECT id FROM Receipt WHERE ifnull(uid, '') = ''"), IsEmpty());
}

TEST_F(Registration, EverySendingOfACorrectionCountsWhateverCameOfIt)
{
    sellOffline(1);
    server().setFaultAt(2, EkasaFault::reject(-12));
    EXPECT_THAT(run(sale()), ElementsAre(-12));
    takePaper();

    server().setFaultAt(1, EkasaFault::staleAnswer());
    EXPECT_THAT(run(sale()), ElementsAre(-1018));
    server().setFaultAt(1, EkasaFault::reject(-12));
    EXPECT_THAT(run(sale()), ElementsAre(-1124));
    host->connectPrinter();
    EXPECT_THAT(run(sale()), IsEmpty());
    EXPECT_THAT(sendings(), ElementsAre("2/1", "1/2", "1/3", "1/4", "1/5", "3/1"));
    EXPECT_THAT(journal(), ElementsAre("XN 1", "XO 2", "XE 1", "Xw 1", "Xw 1", "XO 3"));
}

/// The running program counts a correction's sendings, and the message store keeps them for the next run.
TEST_F(Registration, ACorrectionCountsItsSendingsAlsoAfterARestart)
{
    sellOffline(1);
    server().setFaultAt(2, EkasaFault::reject(-12));
    EXPECT_THAT(run(sale()), ElementsAre(-12));
    server().setFaultAt(1, EkasaFault::reject(-12));
    EXPECT_THAT(run(sale()), ElementsAre(-1124));

    restart();
    screen.notices.take();
    EXPECT_THAT(run(sale()), IsEmpty());
    EXPECT_THAT(sendings(), ElementsAre("2/1", "1/2", "1/3", "1/4", "3/1"));
}

TEST_F(Registration, AnErrorReceiptThatHoldsNoRequestIsSettledWithANote)
{
    chdu().preset({.command = "XE", .number = 7, .stamp = "20250313180000", .data = "damaged"});
    EXPECT_THAT(run(sale()), IsEmpty());
    EXPECT_THAT(chdu().records("Xw").at(0).data, HasSubstr("[ErrorXML Data]"));
    EXPECT_EQ(server().requests().size(), 1u);
}

TEST_F(Registration, BooksThatCannotBeWrittenDoNotHoldUpTheOfflineDocuments)
{
    sellOffline(2);
    host.reset();
    std::filesystem::remove_all(sandbox.folder() / "Sales");
    sandbox.write("Sales", "a file in the folder's place");
    start();
    EXPECT_THAT(chdu().offlineDocuments(), IsEmpty());
    EXPECT_THAT(screen.notices.take(), ElementsAre(HasSubstr("25031400001"), HasSubstr("25031400002")));
}

TEST_F(Registration, AControlByteInATextIsDroppedFromPaperBooksAndEKasaAlike)
{
    for (const char control : {'\x01', '\x1F', '\x7F'}) {
        const std::string name = fmt::format("Tovar{}-{}", control, static_cast<int>(control));
        EXPECT_THAT(run(receipt(item(name, "1NNN", "1.00"), "1.00")), IsEmpty());
        const std::string kept = fmt::format("Tovar-{}", static_cast<int>(control));
        EXPECT_EQ(server().requests().back().items.at(0).at("Name"), kept);
        EXPECT_THAT(takePaper(), HasSubstr("\n" + kept + " \n"));
        EXPECT_EQ(sales("SELECT name FROM Item ORDER BY id DESC LIMIT 1"), std::vector{kept});
    }
}

/// An answer in doubt may hide a registration, so the same document goes again with the same codes: the server's
/// word settles it, and without one it stands offline under its number. No number is left to the next receipt.
TEST_F(Registration, AnAnswerInDoubtIsSettledBySendingTheSameDocumentAgain)
{
    struct Case {
        const char* name;
        EkasaFault first;
        EkasaFault second;
        bool isOffline;
    };
    const Case cases[] = {
        {"unreadable, registered", EkasaFault::garbage(), EkasaFault::none(), false},
        {"to another request", EkasaFault::staleAnswer(), EkasaFault::none(), false},
        {"another document's Id", EkasaFault::reusedId(), EkasaFault::none(), false},
        {"then offline", EkasaFault::garbage(), EkasaFault::unreachable(), true},
        {"then a page", EkasaFault::garbage(), EkasaFault::httpError(503), true},
        {"twice", EkasaFault::garbage(), EkasaFault::garbage(), true},
    };
    config().storeXml = true;
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = fmt::format("250314{:05}", ++number);
        server().setFaultAt(1, c.first);
        server().setFaultAt(2, c.second);
        EXPECT_THAT(run(sale()), IsEmpty());
        server().setFault(EkasaFault::none());

        const std::vector<std::string> all = sendings();
        EXPECT_THAT(std::vector(all.end() - (c.second.kind == EkasaFault::Kind::Unreachable ? 1 : 2), all.end()),
                    testing::Each(testing::StartsWith(std::to_string(number) + "/")));
        EXPECT_EQ(journal().back(), fmt::format("{} {}", c.isOffline ? "XN" : "XO", number));
        EXPECT_EQ(infoLines().at(0), "1");
        EXPECT_EQ(infoLines().at(3), name);
        EXPECT_EQ(infoLines().at(1) == "OFFLINE", c.isOffline);
        EXPECT_EQ(contains(takePaper(), "OFFLINE"), c.isOffline);
    }
    const std::vector<sim::EkasaRequest> requests = server().requests();
    EXPECT_EQ(requests.at(0).okp, requests.at(1).okp);
    EXPECT_EQ(requests.at(0).pkp, requests.at(1).pkp);
    EXPECT_EQ(requests.at(1).header.at("SendingCount"), "2");

    model().sendOfflineBatch(0);  // Those that stand offline go out as any other, and the server knows them by now.
    EXPECT_THAT(chdu().offlineDocuments(), IsEmpty());
    std::map<std::string, std::set<std::string>> idsByNumber;
    for (const sim::EkasaRequest& request : server().requests()) {
        if (!request.id.empty())
            idsByNumber[request.data.at("ReceiptNumber")].insert(request.id);
    }
    EXPECT_EQ(idsByNumber.size(), std::size(cases));
    for (const auto& [receiptNumber, ids] : idsByNumber)
        EXPECT_THAT(ids, testing::SizeIs(1)) << receiptNumber;
    EXPECT_THAT(sales("SELECT count(*) FROM Receipt WHERE ifnull(uid, '') != ''"), ElementsAre("6"));
}

/// An answer to another request may hide this one's registration, which the refusal of its next sending cannot undo:
/// the receipt stands offline under its number, and its later sending finds what eKasa holds.
TEST_F(Registration, ADocumentInDoubtThatTheServerThenRefusesKeepsItsNumber)
{
    server().setFaultAt(1, EkasaFault::staleAnswer());
    server().setFaultAt(2, EkasaFault::reject(-12));
    EXPECT_THAT(run(sale()), IsEmpty());
    EXPECT_EQ(infoLines().at(1), "OFFLINE");
    EXPECT_THAT(screen.notices.take(), testing::Contains(HasSubstr("25031400001: eKasa toto odoslanie odmietla")));
    EXPECT_THAT(takePaper(), HasSubstr("25031400001"));
    EXPECT_THAT(run(sale("1.00")), IsEmpty());
    EXPECT_THAT(sendings(), ElementsAre("1/1", "1/2", "2/1", "1/3"));
    EXPECT_THAT(journal(), ElementsAre("XN 1", "XO 2", "XW 1"));
    EXPECT_EQ(server().registeredCount(), 2u);
}

/// The record of an offline document that its later sending registered waits for one silence of the CHDU at most:
/// nothing more is asked of the CHDU, nor the operator whether to try again.
TEST_F(Registration, AnOfflineDocumentsRecordWaitsForOneSilenceAtMost)
{
    sellOffline(1);
    clock.setTimeoutRule([&](std::chrono::milliseconds timeout) {
        printer().waitUntilQuiet();  // A silence then costs next to no time.
        return timeout / 2000;
    });
    printer().inject({.kind = PrinterFault::Silence, .at = "W XW", .times = PrinterFault::kAlways});
    const std::size_t before = printer().exchanges().size();
    EXPECT_EQ(failureOf([&] { model().sendOfflineBatch(0); }).code, -1015);
    printer().waitUntilQuiet();
    const std::vector<sim::PrinterExchange> exchanges = printer().exchanges();
    ASSERT_GT(exchanges.size(), before);
    EXPECT_EQ(std::count_if(exchanges.begin() + static_cast<std::ptrdiff_t>(before), exchanges.end(),
                            [](const sim::PrinterExchange& exchange) { return exchange.faulted; }),
              1);
    EXPECT_EQ(exchanges.back().name, "W XW");
    EXPECT_THAT(screen.questions.all(), IsEmpty());
    clock.setTimeoutRule({});
}

/// The log keeps the beginning of a long page on its line, cut between letters, never inside one.
TEST_F(Registration, ALongPageIsLoggedCutBetweenLetters)
{
    const std::string kept = std::string(199, 'x') + "č";
    server().setFaultAt(1, EkasaFault::httpError(503, kept + "iarka a ďalší text, ktorý sa do riadku nezmestí"));
    EXPECT_THAT(run(sale()), IsEmpty());
    EXPECT_THAT(log.entries.take(), testing::Contains(testing::FieldsAre(
                                        503, HasSubstr("HTTP 503 („"_cp1250 + utf8ToCp1250(kept) + "“)"_cp1250))));
}

/// A proxy's page confirms nothing. A receipt keeps its number, so it is sent again; a location, which takes none,
/// fails.
TEST_F(Registration, ARefusalPageConfirmsNothing)
{
    config().storeXml = true;
    server().setFaultAt(1, EkasaFault::refusalPage());
    EXPECT_THAT(run(sale()), IsEmpty());
    EXPECT_THAT(sendings(), ElementsAre("1/1", "1/2"));
    const std::string location = exampleJob("location.txt");
    server().setFaultAt(1, EkasaFault::refusalPage());
    EXPECT_THAT(run(location), ElementsAre(-10002));
    EXPECT_THAT(lastError, HasSubstr("Element ID nebol nájdený"));
    EXPECT_THAT(run(location), IsEmpty());
    EXPECT_THAT(journal(), ElementsAre("XO 1", "XE 0", "XL 0"));
    EXPECT_THAT(sandbox.read("XML/202503/xmlLog.txt"),
                HasSubstr("REQ2025031400001.xml;ERROR;-10002;Element ID nebol nájdený;\r\n"_cp1250));
    // Each sending has files of its own.
    EXPECT_EQ(sandbox.read("XML/202503/RESP2025031400001.xml"), sim::refusalPageReply().body);
    EXPECT_THAT(sandbox.read("XML/202503/RESP2025031400001_2.xml"), HasSubstr(server().requests().at(1).id));
}

TEST_F(Registration, AnAnswerInDoubtIsKeptWithItsLineThatNamesTheCause)
{
    config().storeXml = true;
    const std::string unreadable = "\x1F\x8B<<not XML";
    server().setFaultAt(1, EkasaFault::garbage());
    EXPECT_THAT(run(sale()), IsEmpty());  // Sent again at once, and registered by that sending.
    takePaper();
    server().setFaultAt(1, EkasaFault::staleAnswer());
    EXPECT_THAT(run(sale()), IsEmpty());
    takePaper();

    const std::vector<sim::EkasaRequest> requests = server().requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(sandbox.read("XML/202503/RESP2025031400001.xml"), unreadable);
    EXPECT_THAT(sandbox.read("XML/202503/REQ2025031400001.xml"), HasSubstr(requests.at(0).header.at("Uuid")));
    EXPECT_THAT(sandbox.read("XML/202503/REQ2025031400001_2.xml"), HasSubstr(requests.at(1).header.at("Uuid")));
    EXPECT_THAT(sandbox.read("XML/202503/RESP2025031400001_2.xml"), HasSubstr(requests.at(1).id));
    EXPECT_THAT(sandbox.read("XML/202503/RESP2025031400002.xml"), HasSubstr(requests.at(1).header.at("Uuid")));
    EXPECT_THAT(sandbox.read("XML/202503/REQ2025031400002_2.xml"), HasSubstr(requests.at(3).header.at("Uuid")));

    const std::string xmlLog = sandbox.read("XML/202503/xmlLog.txt");
    EXPECT_THAT(xmlLog, HasSubstr("REQ2025031400001.xml;ERROR;-1018;Odpoveď nie je XML;\r\n"_cp1250));
    EXPECT_THAT(xmlLog, HasSubstr("REQ2025031400002.xml;ERROR;-1018;Odpoveď patrí k inej požiadavke: "_cp1250 +
                                  requests.at(1).header.at("Uuid") + ";\r\n"));
}

TEST_F(Registration, AnAnswerUnderAnIdThatTheBooksHoldForAnotherDocumentConfirmsNothing)
{
    EXPECT_THAT(run(sale()), IsEmpty());
    takePaper();
    const std::string first = server().requests().at(0).id;
    // Each answer gives the Id of the sale before, the second in lower case.
    for (const auto& [fault, holder] : {std::pair(EkasaFault::reusedId(), "25031400001"),
                                        std::pair(EkasaFault::reusedIdInLowerCase(), "25031400002")}) {
        const std::string given =
            fault.kind == EkasaFault::Kind::ReusedId ? first : lowered(server().requests().back().id);
        server().setFaultAt(1, fault);
        EXPECT_THAT(run(sale()), IsEmpty());  // Sent again, and registered under an Id of its own.
        takePaper();
        EXPECT_THAT(log.entries.take(),
                    testing::Contains(testing::FieldsAre(-1018, AllOf(HasSubstr(given), HasSubstr(holder)))));
    }

    sellOffline(1);
    for (const EkasaFault& fault : {EkasaFault::reusedId(), EkasaFault::reusedIdInLowerCase()}) {
        server().setFaultAt(1, fault);
        server().setFaultAt(2, fault);  // The sending again at once, which follows an answer in doubt.
        model().sendOfflineBatch(0);
        EXPECT_EQ(chdu().offlineDocuments().size(), 1u);
    }
    EXPECT_THAT(journal(), ElementsAre("XO 1", "XO 2", "XO 3", "XN 4", "XR 4", "XR 4", "XR 4", "XR 4"));
    const std::vector<std::string> uids = sales("SELECT uid FROM Receipt ORDER BY id");
    ASSERT_EQ(uids.size(), 4u);
    EXPECT_EQ(uids.at(0), first);
    EXPECT_EQ(uids.at(3), "");
    EXPECT_EQ((std::set{lowered(uids.at(0)), lowered(uids.at(1)), lowered(uids.at(2))}).size(), 3u);
}

TEST_F(Registration, ALocationUnderTheIdOfAnEarlierLocationConfirmsNothing)
{
    const std::string location = exampleJob("location.txt");
    EXPECT_THAT(run(location), IsEmpty());
    const std::string first = server().requests().at(0).id;
    for (const auto& [fault, given] :
         {std::pair(EkasaFault::reusedId(), first), std::pair(EkasaFault::reusedIdInLowerCase(), lowered(first))}) {
        restart();  // What the location got must outlast the program.
        server().setFaultAt(1, fault);
        EXPECT_THAT(run(location), ElementsAre(-1018));
        EXPECT_EQ(infoLines().at(0), "-1018");  // One of the codes of a location in doubt.
        EXPECT_THAT(lastError, HasSubstr("Poloha (Národná, Žilina, 12, 01001): nie je známe"));
        EXPECT_THAT(log.entries.take(), testing::Contains(testing::FieldsAre(-1018, HasSubstr(given))));
    }
    EXPECT_THAT(run(location), IsEmpty());
    EXPECT_THAT(journal(), ElementsAre("XL 0", "XE 0", "XE 0", "XL 0"));
}

TEST_F(Registration, AnIdThatTheBooksHoldForALocationConfirmsNoReceiptAndTheOtherWayRound)
{
    const std::string location = exampleJob("location.txt");
    EXPECT_THAT(run(location), IsEmpty());
    const std::string locationId = server().requests().back().id;
    server().setFaultAt(1, EkasaFault::reusedId());
    EXPECT_THAT(run(sale()), IsEmpty());  // Sent again, and registered under an Id of its own.
    EXPECT_THAT(log.entries.take(), testing::Contains(testing::FieldsAre(
                                        -1018, AllOf(HasSubstr(locationId), HasSubstr("skoršej polohy"_cp1250)))));
    const std::string saleId = server().requests().back().id;
    EXPECT_NE(saleId, locationId);
    EXPECT_THAT(sales("SELECT uid FROM Receipt"), ElementsAre(saleId));

    server().setFaultAt(1, EkasaFault::reusedIdInLowerCase());
    EXPECT_THAT(run(location), ElementsAre(-1018));
    EXPECT_THAT(log.entries.take(), testing::Contains(testing::FieldsAre(
                                        -1018, AllOf(HasSubstr(lowered(saleId)), HasSubstr("25031400001")))));
    EXPECT_THAT(journal(), ElementsAre("XL 0", "XO 1", "XE 0"));
}

/// Not only the books hold Ids: the marker keeps those of a sale or a UID that waits for them, of a sale that they
/// refused, and of a location whose row waits or was refused. An answer that gives one of them, also after a start,
/// confirms nothing: the sale goes again, and stands under an Id of its own.
TEST(KeptIdentifiers, ConfirmNoOtherDocumentWhereverTheTillKeepsThem)
{
    const std::string location = exampleJob("location.txt");
    const auto booksAway = [](Till& till) { till.sandbox.write("Sales", "a file in the folder's place"); };
    struct Case {
        const char* name;
        std::function<void(Till&)> leaveOutsideTheBooks;  ///< What the server gave last.
        std::string holder;                               ///< As the log names it.
    };
    const Case cases[] = {
        {"a sale that waits for the books",
         [&](Till& till) {
             booksAway(till);
             EXPECT_THAT(till.run(sale()), IsEmpty());
         },
         "dokladu 25031400001"},
        {"a UID that waits for the books",
         [&](Till& till) {
             till.server().setFault(EkasaFault::unreachable());
             EXPECT_THAT(till.run(sale()), IsEmpty());
             till.server().setFault(EkasaFault::none());
             std::optional<qm3100::dal::SQLite3Database> otherProgram(till.sandbox.path("Sales/sales.db"));
             otherProgram->exec("BEGIN IMMEDIATE");
             EXPECT_THAT(till.run("\033S\033e"), IsEmpty());
             otherProgram.reset();
             std::filesystem::rename(till.sandbox.folder() / "Sales", till.sandbox.folder() / "Sales.away");
             booksAway(till);  // So that the start cannot write it.
         },
         "dokladu 25031400001"},
        {"a sale that the books refused",
         [&](Till& till) {
             till.refuseSales();
             EXPECT_THAT(till.run(sale()), ElementsAre(errc::kUnexpected));
             till.sales("DROP TRIGGER Closed");
         },
         "dokladu 25031400001"},
        {"the UID of an offline sale that the books refused",
         [&](Till& till) {
             till.refuseSales();
             till.server().setFault(EkasaFault::unreachable());
             EXPECT_THAT(till.run(sale()), ElementsAre(errc::kUnexpected));
             till.server().setFault(EkasaFault::none());
             EXPECT_THAT(till.run("\033S\033e"), IsEmpty());
             EXPECT_THAT(till.screen.notices.take(),
                         Contains(StartsWith("Doklad 25031400001 je zaevidovaný, ale v databáze predaja chýba jeho "
                                             "UID "_cp1250 +
                                             till.server().requests().back().id)));
             till.sales("DROP TRIGGER Closed");
         },
         "dokladu 25031400001"},
        {"a location whose row waits",
         [&](Till& till) {
             booksAway(till);
             EXPECT_THAT(till.run(location), IsEmpty());
         },
         "skoršej polohy"_cp1250},
        {"a location whose row the books skip",
         [&](Till& till) {
             till.refuseSales();
             till.sales("DROP TRIGGER Closed");
             till.sales("CREATE TRIGGER Skip BEFORE INSERT ON Location BEGIN SELECT RAISE(IGNORE); END");
             EXPECT_THAT(till.run(location), IsEmpty());
             EXPECT_THAT(till.screen.notices.take(),
                         Contains(StartsWith("Poloha je zaevidovaná, ale v databáze predaja chýba jej Id "_cp1250 +
                                             till.server().requests().back().id)));
         },
         "skoršej polohy"_cp1250},
    };
    for (const Case& kept : cases) {
        Till till;
        kept.leaveOutsideTheBooks(till);
        const std::string held = till.server().requests().back().id;
        ASSERT_FALSE(held.empty()) << kept.name;
        till.restart();  // What the marker keeps outlasts the program.
        till.log.entries.take();
        till.server().setFaultAt(1, EkasaFault::reusedId());
        EXPECT_THAT(till.run(sale("1.00")), IsEmpty()) << kept.name;
        EXPECT_THAT(till.log.entries.take(), Contains(FieldsAre(-1018, AllOf(HasSubstr(held), HasSubstr(kept.holder)))))
            << kept.name;
        const sim::EkasaRequest resent = till.server().requests().back();
        EXPECT_EQ(resent.header.at("SendingCount"), "2") << kept.name;
        EXPECT_NE(lowered(resent.id), lowered(held)) << kept.name;
        EXPECT_EQ(till.infoLines().at(0), "1") << kept.name;
        EXPECT_EQ(till.infoLines().at(1), resent.id) << kept.name;
    }
}

/// A location's Id that the books do not take at once is written once they do, with the time of its registration.
TEST(KeptIdentifiers, ALocationsIdWaitsForTheBooksAndIsWrittenOnce)
{
    Till till;
    EXPECT_THAT(till.run(sale()), IsEmpty());
    std::optional<qm3100::dal::SQLite3Database> otherProgram(till.sandbox.path("Sales/sales.db"));
    otherProgram->exec("BEGIN IMMEDIATE");
    till.clock.set("2025-03-14T10:00:00");
    till.screen.notices.take();
    EXPECT_THAT(till.run(exampleJob("location.txt")), IsEmpty());
    const std::string uid = till.server().requests().back().id;
    EXPECT_THAT(till.screen.notices.take(),
                Contains("Poloha je zaevidovaná, ale databáza predaja teraz neprijala jej Id "_cp1250 + uid +
                         ". Zapíše sa doň samo, hneď ako to pôjde."_cp1250));
    otherProgram.reset();
    till.clock.set("2025-03-14T10:30:00");
    till.restart();
    EXPECT_THAT(till.run(sale("1.00")), IsEmpty());
    EXPECT_THAT(till.sales("SELECT uid, date FROM Location"), ElementsAre(uid + "|2025-03-14 10:00:00"));
    EXPECT_FALSE(till.sandbox.exists("pending.ini"));
}

/// The CHDU takes no other kind of document after a location that was not registered.
TEST_F(Registration, ALocationThatIsNotConfirmedHoldsUpTheSalesUntilItIsSentAgainAndSaysSo)
{
    const std::string location = exampleJob("location.txt");
    const std::string named = "Poloha (Národná, Žilina, 12, 01001)";
    const std::string advice = "Kým eKasa polohu nepotvrdí, každý doklad sa odmietne. Pošlite polohu znova.";
    for (const EkasaFault& fault : {EkasaFault::httpError(400), EkasaFault::reject(-12)}) {
        server().setFaultAt(1, fault);
        EXPECT_THAT(run(location), ElementsAre(fault.code == -12 ? -12 : -1018));
        EXPECT_THAT(lastError, AllOf(HasSubstr(named + ": "), HasSubstr(advice)));
        EXPECT_THAT(run(sale()), ElementsAre(-1230));
        EXPECT_THAT(lastError, AllOf(HasSubstr("Nespravny typ opravneho dokladu"),
                                     HasSubstr(named + " nebola potvrdená."), HasSubstr(advice)));
        EXPECT_THAT(run(location), IsEmpty());
        EXPECT_THAT(run(sale()), IsEmpty());
    }
    EXPECT_THAT(journal(), ElementsAre("XE 0", "XL 0", "XO 1", "XE 0", "XL 0", "XO 2"));
}

TEST_F(Registration, ARefusedRecordIsRetriedOnlyWhenTheOperatorSaysSo)
{
    start();
    printer().inject({.kind = PrinterFault::Refuse, .at = "W XO", .status = 0x4550});
    screen.yesAnswers = 1;
    EXPECT_THAT(run(sale()), IsEmpty());
    EXPECT_THAT(screen.questions.take(), ElementsAre("Chyba pri ukladaní doklad do CHDU\r\nOpakovať pokus?"_cp1250));

    printer().inject({.kind = PrinterFault::Refuse, .moment = PrinterFault::AfterActing, .at = "W XO"});
    EXPECT_THAT(run(sale()), IsEmpty());  // The repetition meets "record exists".
    EXPECT_THAT(screen.questions.take(), IsEmpty());

    printer().inject({.kind = PrinterFault::Refuse, .at = "W XO", .status = 0x4565});
    EXPECT_THAT(run(sale()), ElementsAre(-1015));
    EXPECT_THAT(lastError, AllOf(HasSubstr("Doklad 25031400003"), HasSubstr(server().requests().back().id)));
    EXPECT_THAT(journal(), ElementsAre("XO 1", "XO 2"));
    EXPECT_FALSE(model().isAccepting());
}

TEST_F(Registration, AJobFileThatCannotBePutAsideStaysMarkedWhileOtherDocumentsPass)
{
    sandbox.write("blocek.err/in the way", "");
    server().setFaultAt(1, EkasaFault::reject(-12));
    EXPECT_THAT(run(sale()), ElementsAre(-12, -999));
    EXPECT_THAT(lastError, HasSubstr("blocek.txt"));

    ASSERT_TRUE(model().submitPrintJob(exampleJob("deposit.txt")));
    runUntilIdle();
    EXPECT_THAT(sandbox.read("pending.ini"), HasSubstr("[FILE "));
}

/// What a kill leaves while the CHDU is asked to record a registered sale: the job, and eKasa's answer.
TEST_F(Registration, ARegisteredSaleThatTheChduLacksAfterACrashIsRecordedBeforeAnyOtherTakesItsNumber)
{
    start();
    std::string marker;
    screen.whileAsked = [&] { marker = marker.empty() ? sandbox.read("pending.ini") : marker; };
    printer().inject({.kind = PrinterFault::Refuse, .at = "W XO", .times = PrinterFault::kAlways});
    EXPECT_THAT(run(sale()), ElementsAre(-1015));
    ASSERT_THAT(marker, HasSubstr("messages="));
    sandbox.write("pending.ini", marker);
    const std::string uid = server().requests().at(0).id;

    restart();  // The CHDU still refuses: the sale stands in eKasa, and the POS must not send it again.
    EXPECT_THAT(screen.notices.take(),
                ElementsAre(HasSubstr("Doklad platí (UID "_cp1250 + uid + "), ale CHDU ho ešte nemá"_cp1250)));
    EXPECT_EQ(infoLines().at(0), "1");
    EXPECT_EQ(infoLines().at(3), "25031400001");
    EXPECT_THAT(run(sale("1.00")), ElementsAre(-1015));
    EXPECT_THAT(lastError, HasSubstr("Doklad 25031400001 je zaevidovaný v eKase (UID " + uid + ")"));
    EXPECT_THAT(server().requests(), testing::SizeIs(1));

    printer().clearFaults();
    host->connectPrinter();
    EXPECT_THAT(run(sale("2.00")), IsEmpty());
    EXPECT_THAT(journal(), ElementsAre("XO 1", "XO 2"));
    EXPECT_THAT(sales("SELECT uniqueNumber, uid FROM Receipt ORDER BY uniqueNumber"),
                ElementsAre("25031400001|" + uid, "25031400002|" + server().requests().at(1).id));
    EXPECT_FALSE(sandbox.exists("pending.ini"));
}

/// A sale that eKasa has registered while the CHDU refuses its record keeps its number, whether the CHDU takes records
/// again after the printer is reconnected or after the program has started anew.
class UnrecordedSale : public Registration, public testing::WithParamInterface<bool> {};

TEST_P(UnrecordedSale, IsRecordedBeforeTheNextSaleTakesANumber)
{
    const bool restarts = GetParam();
    ASSERT_THAT(run(sale("5.00")), IsEmpty());
    printer().inject({.kind = PrinterFault::Refuse, .at = "W XO", .times = PrinterFault::kAlways});
    EXPECT_THAT(run(sale()), ElementsAre(-1015));
    const std::string uid = server().requests().at(1).id;
    EXPECT_THAT(lastError, AllOf(HasSubstr("Doklad 25031400002 je zaevidovaný v eKase (UID " + uid + ")"),
                                 HasSubstr("Neposielajte znova.")));
    EXPECT_FALSE(model().isAccepting());
    const auto standsAsTheSecond = [&] {
        const std::vector<std::string> info = infoLines();
        EXPECT_EQ(info.at(0), "1");  // It stands, so the POS must not send it again.
        EXPECT_EQ(info.at(1), uid);
        EXPECT_EQ(info.at(3), "25031400002");
    };
    standsAsTheSecond();
    model().reconnectPrinter();  // As after a lost link: the CHDU's last document is still the first.
    host->connectPrinter();
    standsAsTheSecond();

    EXPECT_THAT(run(sale("1.00")), ElementsAre(-1015));  // Refused before it reaches eKasa.
    EXPECT_THAT(lastError, HasSubstr("Doklad 25031400002 je zaevidovaný"));
    EXPECT_THAT(sendings(), ElementsAre("1/1", "2/1"));

    printer().clearFaults();
    if (restarts)
        restart();
    else
        host->connectPrinter();
    EXPECT_THAT(run(sale("2.00")), IsEmpty());
    EXPECT_THAT(screen.notices.take(), testing::Contains(HasSubstr("Doklad 25031400002 je zapísaný v CHDU."_cp1250)));
    EXPECT_THAT(sendings(), ElementsAre("1/1", "2/1", "3/1"));
    EXPECT_THAT(journal(), ElementsAre("XO 1", "XO 2", "XO 3"));
    EXPECT_THAT(sales("SELECT uniqueNumber, uid, amount FROM Receipt WHERE number > 1 ORDER BY uniqueNumber"),
                ElementsAre("25031400002|" + uid + "|12.3", "25031400003|" + server().requests().at(2).id + "|2.0"));
    EXPECT_FALSE(sandbox.exists("pending.ini"));
}

INSTANTIATE_TEST_SUITE_P(Registration, UnrecordedSale, testing::Bool(),
                         [](const auto& test) { return test.param ? "AfterARestart" : "AfterAReconnect"; });

TEST_F(Registration, ASaleCompletedAfterACrashIsPrintedIfTheOperatorWants)
{
    start();
    std::string marker;
    screen.whileAsked = [&] { marker = marker.empty() ? sandbox.read("pending.ini") : marker; };
    printer().inject({.kind = PrinterFault::Refuse, .at = "W XO", .status = 0x4565});
    EXPECT_THAT(run(sale()), ElementsAre(-1015));
    sandbox.write("pending.ini", marker);
    takePaper();
    screen.questions.take();

    screen.whileAsked = {};
    screen.yesAnswers = 1;
    restart();
    EXPECT_THAT(screen.questions.take(),
                ElementsAre(HasSubstr("Doklad 25031400001 platí, ale nebol vytlačený"_cp1250)));
    EXPECT_THAT(screen.notices.take(),
                ElementsAre(HasSubstr(" a bol doplnený do uzávierok. Vytlačil sa teraz. Neposielajte znova."_cp1250)));
    EXPECT_THAT(takePaper(), AllOf(HasSubstr("25031400001"), HasSubstr("12.30")));
    EXPECT_THAT(sales("SELECT uniqueNumber FROM Receipt"), ElementsAre("25031400001"));
    model().checkPrintedCopy();  // The CHDU has its printout now, so copies can be made.
    EXPECT_THAT(takePaper(), HasSubstr("25031400001"));
}

TEST_F(Registration, ASaleCompletedAfterACrashThatTheBooksRefuseForGoodIsTheOperatorsAtOnce)
{
    start();
    std::string marker;
    screen.whileAsked = [&] { marker = marker.empty() ? sandbox.read("pending.ini") : marker; };
    printer().inject({.kind = PrinterFault::Refuse, .at = "W XO", .status = 0x4565});
    EXPECT_THAT(run(sale()), ElementsAre(-1015));
    sandbox.write("pending.ini", marker);
    refuseSales();

    screen.whileAsked = {};
    restart();
    EXPECT_THAT(screen.notices.take(),
                ElementsAre(AllOf(HasSubstr("25031400001"), HasSubstr(", ale chýba v uzávierkach."_cp1250),
                                  EndsWith("zápis odmietla s dôvodom: Pokladna zatvorena."_cp1250))));
    EXPECT_THAT(markerSections(), ElementsAre("BOOKS", "UID 25031400001"));
    takePaper();
    EXPECT_THAT(run("\033d\033e"), IsEmpty());  // The day is closed without the sale, but not in silence.
    EXPECT_THAT(takePaper(), HasSubstr("V uzávierke chýbajú doklady,\nktoré platia:\n25031400001\n"));
}

/// In Bratislava, an hour ahead of UTC in March, with a server that writes its times in UTC.
TEST_F(Registration, ASaleBookedAfterACrashIsRegisteredAtTheLocalTimeOfEKasasAnswer)
{
    start();
    server().setTimesInUtc(true);
    server().setTime(moment("2025-03-14T09:30:00"));
    std::string marker;
    screen.whileAsked = [&] { marker = marker.empty() ? sandbox.read("pending.ini") : marker; };
    printer().inject({.kind = PrinterFault::Refuse, .at = "W XO", .status = 0x4565});
    EXPECT_THAT(run(sale()), ElementsAre(-1015));
    sandbox.write("pending.ini", marker);

    screen.whileAsked = {};
    restart();
    EXPECT_THAT(sales("SELECT uniqueNumber, dateReg FROM Receipt"), ElementsAre("25031400001|2025-03-14 09:30:00"));
}

TEST_F(Registration, ADocumentCompletedFromItsKeptAnswerHasItsAnswerInTheMessageStore)
{
    config().storeXml = true;
    start();
    std::string marker;
    screen.whileAsked = [&] { marker = marker.empty() ? sandbox.read("pending.ini") : marker; };
    printer().inject({.kind = PrinterFault::Refuse, .at = "W XO", .status = 0x4565});
    EXPECT_THAT(run(sale()), ElementsAre(-1015));
    ASSERT_THAT(marker, HasSubstr("messages="));
    sandbox.write("pending.ini", marker);
    std::filesystem::remove(sandbox.folder() / "XML/202503/RESP2025031400001.xml");  // The kill came before it.

    screen.whileAsked = {};
    restart();
    EXPECT_THAT(sandbox.read("XML/202503/RESP2025031400001_2.xml"), HasSubstr(server().requests().at(0).id));
    EXPECT_THAT(sandbox.read("XML/202503/REQ2025031400001_2.xml"),
                HasSubstr(server().requests().at(0).header.at("Uuid")));
    EXPECT_THAT(server().requests(), testing::SizeIs(1));
}

/// What a kill leaves once the server has registered a sale and before the program has read the answer: the job and
/// its signed request, and nothing in the CHDU.
class SettlingWithEKasa : public Registration {
protected:
    std::string markerOfALostAnswer()
    {
        start();
        std::string marker;
        server().setObserver(
            [&](const sim::EkasaRequest&) { marker = marker.empty() ? sandbox.read("pending.ini") : marker; });
        printer().inject({.kind = PrinterFault::Refuse, .at = "W XO", .times = PrinterFault::kAlways});
        EXPECT_THAT(run(sale()), ElementsAre(-1015));
        server().setObserver({});
        printer().clearFaults();
        screen.questions.take();
        takePaper();
        EXPECT_THAT(marker, AllOf(HasSubstr("request="), testing::Not(HasSubstr("messages="))));
        return marker;
    }

    /// By the server's own records, `count` numbers are registered, none of them held by two documents, and each
    /// document that the server holds is in the CHDU and in the books once.
    void expectOneDocumentUnderEachNumber(std::size_t count)
    {
        std::map<std::string, std::set<std::string>> documentsByNumber;
        std::set<std::string> registered;
        for (const sim::EkasaRequest& request : server().requests()) {
            if (request.id.empty())
                continue;
            const std::string number = fmt::format("250314{:0>5}", request.data.at("ReceiptNumber"));
            documentsByNumber[number].insert(request.okp);
            registered.insert(number + '|' + request.id);
        }
        ASSERT_EQ(documentsByNumber.size(), count);
        for (const auto& [number, documents] : documentsByNumber)
            EXPECT_THAT(documents, testing::SizeIs(1)) << number;
        std::vector<std::string> records = journal();
        std::erase_if(records, [](const std::string& record) {
            return !record.starts_with("XO ") && !record.starts_with("XN ");
        });
        std::ranges::sort(records);
        EXPECT_EQ(std::ranges::adjacent_find(records), records.end());
        EXPECT_EQ(records.size(), documentsByNumber.size());
        EXPECT_THAT(journal(), testing::Not(testing::Contains(testing::StartsWith("XE"))));
        const std::vector<std::string> rows = sales("SELECT uniqueNumber, uid FROM Receipt");
        EXPECT_EQ(std::set(rows.begin(), rows.end()), registered);
        EXPECT_EQ(rows.size(), registered.size());
    }

    /// What a kill leaves once the refusal of a sending after `first` was kept, before the CHDU's record.
    std::string markerOfAKeptRefusal(const EkasaFault& first, int refusal)
    {
        std::string marker;
        screen.whileAsked = [&] { marker = marker.empty() ? sandbox.read("pending.ini") : marker; };
        printer().inject({.kind = PrinterFault::Refuse, .at = "W XN", .times = PrinterFault::kAlways});
        server().setFaultAt(1, first);
        server().setFaultAt(2, EkasaFault::reject(refusal));
        run(sale());
        screen.whileAsked = {};
        printer().clearFaults();
        screen.questions.take();
        screen.notices.take();
        EXPECT_THAT(marker, HasSubstr("messages="));
        return marker;
    }

    std::string standingNotice(const std::string& registration, const std::string& printed)
    {
        return "Program sa skončil počas spracovania dokladu 25031400001.\r\nDoklad platí"_cp1250 + registration +
               " a bol doplnený do uzávierok. "_cp1250 + printed + " Neposielajte znova.";
    }
};

TEST_F(SettlingWithEKasa, ADocumentWhoseAnswerWasLostIsSentAgainAndStandsUnderItsNumber)
{
    sandbox.write("pending.ini", markerOfALostAnswer());
    screen.yesAnswers = 1;
    restart();
    const std::vector<sim::EkasaRequest> requests = server().requests();
    ASSERT_THAT(sendings(), ElementsAre("1/1", "1/2"));
    EXPECT_EQ(requests[1].okp, requests[0].okp);
    EXPECT_EQ(requests[1].pkp, requests[0].pkp);
    EXPECT_THAT(screen.questions.take(),
                ElementsAre(HasSubstr("Doklad 25031400001 platí, ale nebol vytlačený"_cp1250)));
    EXPECT_THAT(screen.notices.take(),
                ElementsAre(standingNotice(" (UID " + requests[0].id + ")", "Vytlačil sa teraz."_cp1250)));
    EXPECT_EQ(infoLines().at(0), "1");
    EXPECT_EQ(infoLines().at(1), requests[0].id);
    EXPECT_THAT(takePaper(), AllOf(HasSubstr("25031400001"), HasSubstr("12.30")));

    EXPECT_THAT(run(sale("1.00")), IsEmpty());
    EXPECT_THAT(journal(), ElementsAre("XO 1", "XO 2"));
    EXPECT_EQ(server().registeredCount(), 2u);
    EXPECT_THAT(sales("SELECT uniqueNumber, uid FROM Receipt ORDER BY uniqueNumber"),
                ElementsAre("25031400001|" + requests[0].id, "25031400002|" + server().requests().at(2).id));
    EXPECT_FALSE(sandbox.exists("pending.ini"));
}

TEST_F(SettlingWithEKasa, WithoutASureAnswerTheDocumentStandsOfflineAndGoesOutLater)
{
    sandbox.write("pending.ini", markerOfALostAnswer());
    server().setFault(EkasaFault::httpError(503));
    restart();
    EXPECT_THAT(screen.notices.take(), ElementsAre(standingNotice(" ako offline doklad", "Nebol vytlačený."_cp1250)));
    EXPECT_EQ(infoLines().at(0), "1");
    EXPECT_EQ(infoLines().at(1), "OFFLINE");
    EXPECT_THAT(journal(), ElementsAre("XN 1", "XR 1", "XR 1"));  // The start's own sending of offline documents.

    server().setFault(EkasaFault::none());
    EXPECT_THAT(run(sale("1.00")), IsEmpty());
    // The start's offline batch sent it twice: once, and again at once after the answer in doubt.
    EXPECT_THAT(sendings(), ElementsAre("1/1", "1/2", "1/3", "1/4", "2/1", "1/5"));
    EXPECT_THAT(journal(), ElementsAre("XN 1", "XR 1", "XR 1", "XO 2", "XW 1"));
    EXPECT_EQ(server().requests().at(5).id, server().requests().at(0).id);
    EXPECT_THAT(
        sales("SELECT uniqueNumber, uid FROM Receipt ORDER BY uniqueNumber"),
        ElementsAre("25031400001|" + server().requests().at(0).id, "25031400002|" + server().requests().at(4).id));
}

/// The start's own exchange may be cut short by a kill, which must leave the sending that had left.
TEST_F(SettlingWithEKasa, AKillWhileTheStartSendsItAgainHasTheNextStartSendItOnceMore)
{
    sandbox.write("pending.ini", markerOfALostAnswer());
    std::string marker;
    server().setObserver([&](const sim::EkasaRequest&) { marker = sandbox.read("pending.ini"); });
    printer().inject({.kind = PrinterFault::Refuse, .at = "W XO", .times = PrinterFault::kAlways});
    restart();
    server().setObserver({});
    printer().clearFaults();
    sandbox.write("pending.ini", marker);
    screen.notices.take();

    restart();
    EXPECT_THAT(sendings(), ElementsAre("1/1", "1/2", "1/3"));
    EXPECT_EQ(server().registeredCount(), 1u);
    EXPECT_THAT(screen.notices.take(),
                ElementsAre(standingNotice(" (UID " + server().requests().at(0).id + ")", "Nebol vytlačený."_cp1250)));
    EXPECT_THAT(journal(), ElementsAre("XO 1"));
}

/// Only a document of which every sending got eKasa's own refusal gives up its number: here the first sending's refusal
/// was kept, and the kill came before the CHDU's record of the document that does not stand.
TEST_F(SettlingWithEKasa, ADocumentThatEKasaRefusedEachTimeFailsAtTheStartAndLeavesItsNumber)
{
    std::string marker;
    screen.whileAsked = [&] { marker = marker.empty() ? sandbox.read("pending.ini") : marker; };
    printer().inject({.kind = PrinterFault::Refuse, .at = "W XE", .times = PrinterFault::kAlways});
    server().setFaultAt(1, EkasaFault::reject(-12));
    run(sale());
    screen.whileAsked = {};
    printer().clearFaults();
    screen.questions.take();
    screen.notices.take();
    ASSERT_THAT(marker, HasSubstr("messages="));

    sandbox.write("pending.ini", marker);
    server().setFaultAt(1, EkasaFault::reject(-12));
    restart();
    EXPECT_THAT(screen.notices.take(), ElementsAre(HasSubstr("Pri opätovnom odoslaní ho eKasa odmietla"_cp1250)));
    EXPECT_NE(infoLines().at(0), "1");
    EXPECT_THAT(run(sale("1.00")), IsEmpty());
    EXPECT_THAT(journal(), ElementsAre("XE 0", "XO 1"));
    EXPECT_THAT(sendings(), ElementsAre("1/1", "1/2", "1/3"));
    EXPECT_THAT(sales("SELECT uniqueNumber FROM Receipt"), ElementsAre("25031400001"));
}

/// eKasa may have registered a receipt whose answer is anything but its own word: a status or a page from something on
/// the way, a confirmation without an Id, a fault without an eKasa code, or a refusal that names another request or
/// none. On every road that sends a receipt, each such answer keeps it its number: by the server's own records, no
/// number is held by two documents, and each document that the server holds is in the CHDU and in the books once.
TEST_F(SettlingWithEKasa, AnAnswerThatIsNotEKasasOwnRefusalKeepsTheNumberOnEveryRoad)
{
    const std::pair<const char*, EkasaFault> answers[] = {
        {"504", EkasaFault::httpError(504)},
        {"503", EkasaFault::httpError(503)},
        {"499", EkasaFault::httpError(499)},
        {"400 page", EkasaFault::httpError(400)},
        {"400 XHTML page", EkasaFault::refusalPage()},
        {"no Id", EkasaFault::noId()},
        {"empty Id", EkasaFault::emptyId()},
        {"fault without a code", EkasaFault::faultWithoutCode()},
        {"refusal of another request", EkasaFault::foreignRejection(-100)},
        {"refusal of no request", EkasaFault::unnamedRejection(-100, false)},
        {"refusal of no request, beside this one", EkasaFault::unnamedRejection(-100, true)},
    };
    enum class Road { FirstSending, StartsSending, OfflineSending };
    config().storeXml = true;
    for (const Road road : {Road::FirstSending, Road::StartsSending, Road::OfflineSending}) {
        for (const auto& [name, answer] : answers) {
            SCOPED_TRACE(fmt::format("{} on road {}", name, static_cast<int>(road)));
            const EkasaFault registered = EkasaFault::afterRegistering(answer);
            if (road == Road::FirstSending) {
                server().setFaultAt(1, registered);
                EXPECT_THAT(run(sale()), IsEmpty());
                EXPECT_EQ(infoLines().at(0), "1");
            } else if (road == Road::StartsSending) {
                sandbox.write("pending.ini", markerOfALostAnswer());
                server().setFaultAt(1, registered);
                restart();
                EXPECT_THAT(screen.notices.take(), ElementsAre(HasSubstr(" ako offline doklad")));
                EXPECT_EQ(infoLines().at(0), "1");
            } else {
                sellOffline(1);
                server().setFaultAt(1, registered);
                model().sendOfflineBatch(0);  // Sent again at once, the receipt is registered in the same batch.
                EXPECT_THAT(chdu().offlineDocuments(), IsEmpty());
            }
            screen.questions.take();
            model().sendOfflineBatch(0);
            EXPECT_THAT(chdu().offlineDocuments(), IsEmpty());
        }
    }
    EXPECT_THAT(sandbox.read("XML/202503/xmlLog.txt"), testing::StartsWith("REQ2025031400001.xml;ERROR;504;"));
    EXPECT_TRUE(sandbox.exists("XML/202503/REQ2025031400001_2.xml"));
    expectOneDocumentUnderEachNumber(3 * std::size(answers));
}

/// A sending that may have been registered cannot be undone by eKasa's refusal of the next one: on every road, the
/// receipt keeps its number and stands offline, the operator is told that eKasa may hold it, and the next sending
/// finds it registered. The first sending is in doubt by an answer that is not eKasa's word, or by a kill. At the start
/// the marker tells whether a sending before its latest may stand.
TEST_F(SettlingWithEKasa, ARefusalAfterASendingThatMayHaveBeenRegisteredKeepsTheNumberOnEveryRoad)
{
    const std::pair<const char*, EkasaFault> doubts[] = {
        {"504", EkasaFault::afterRegistering(EkasaFault::httpError(504))},
        {"no Id", EkasaFault::afterRegistering(EkasaFault::noId())},
        {"not XML", EkasaFault::garbage()},
    };
    enum class Road { FirstSending, StartsSending, StartsSendingAfterAKeptRefusal, OfflineSending };
    std::size_t count = 0;
    for (const Road road :
         {Road::FirstSending, Road::StartsSending, Road::StartsSendingAfterAKeptRefusal, Road::OfflineSending}) {
        for (const auto& [doubt, first] : doubts) {
            for (const int refusal : {-100, -10}) {
                const bool starts = road == Road::StartsSending || road == Road::StartsSendingAfterAKeptRefusal;
                if (starts && first.kind != EkasaFault::Kind::HttpError)
                    continue;
                SCOPED_TRACE(fmt::format("{} then {} on road {}", doubt, refusal, static_cast<int>(road)));
                ++count;
                if (road == Road::FirstSending) {
                    server().setFaultAt(1, first);
                    server().setFaultAt(2, EkasaFault::reject(refusal));
                    EXPECT_THAT(run(sale()), IsEmpty());
                    EXPECT_EQ(infoLines().at(0), "1");
                } else if (starts) {
                    sandbox.write("pending.ini", road == Road::StartsSending ? markerOfALostAnswer()
                                                                             : markerOfAKeptRefusal(first, refusal));
                    server().setFaultAt(1, EkasaFault::reject(refusal));
                    restart();
                    EXPECT_EQ(infoLines().at(0), "1");
                } else {
                    sellOffline(1);
                    server().setFaultAt(1, first);
                    server().setFaultAt(2, EkasaFault::reject(refusal));
                    model().sendOfflineBatch(0);
                }
                EXPECT_THAT(screen.notices.take(), testing::Contains(AllOf(HasSubstr("mohla zaevidovať"_cp1250),
                                                                           HasSubstr("Neposielajte znova"))));
                screen.questions.take();
                model().sendOfflineBatch(0);
                EXPECT_THAT(chdu().offlineDocuments(), IsEmpty());
            }
        }
    }
    expectOneDocumentUnderEachNumber(count);
}

/// The process's log while it lives: each entry goes on to the till's, after `onEntry` has seen it.
class WatchedLog : public Log {
public:
    explicit WatchedLog(Log& next) : next_(next) { LogLocator::provide(this); }
    ~WatchedLog() override { LogLocator::provide(&next_); }
    WatchedLog(const WatchedLog&) = delete;
    WatchedLog& operator=(const WatchedLog&) = delete;

    void log(short errNo, const std::string& text) override
    {
        if (onEntry)
            onEntry(text);
        next_.log(errNo, text);
    }

    std::function<void(const std::string&)> onEntry;

private:
    Log& next_;
};

/// A receipt whose answer is in doubt is sent again at once. What stops that sending before it leaves (the certificate
/// that ends meanwhile, a message store that no longer takes files) cannot undo the first sending: the sale stands
/// offline, printed and booked, and the POS reads it. The operator and the log read that eKasa may hold it, why it was
/// not sent again and that it must not be sent again, under the code that the POS reads, and never that it was not
/// sent.
TEST(SendingAgainAtOnce, ThatIsStoppedBeforeItLeavesLeavesTheSaleOfflineAndSaysWhy)
{
    using namespace std::chrono;
    const std::time_t end = system_clock::to_time_t(sys_days{2025y / March / 14} + 8h + 30min);  // 09:30 here.
    for (const bool certificateEnds : {true, false}) {
        SCOPED_TRACE(certificateEnds ? "the certificate ends" : "the message store is full");
        Till till({.identity = {.notAfter = certificateEnds ? end : sim::IdentityOptions{}.notAfter}});
        till.config().storeXml = true;
        till.start();
        till.screen.notices.take();
        std::optional<FileSizeLimit> fullDisk;
        WatchedLog log(till.log);
        log.onEntry = [&](const std::string& text) {
            if (text.find("Do adresára '"_cp1250) != std::string::npos)
                fullDisk.reset();  // Once the store has refused the request, for the rest of the road.
        };
        till.server().setFaultAt(1, EkasaFault::afterRegistering(EkasaFault::httpError(504)));
        till.server().setObserver([&](const sim::EkasaRequest&) {
            if (certificateEnds)
                till.clock.set("2025-03-14T09:31:00");
            else
                fullDisk.emplace(1);
        });

        const std::vector<short> errors = till.run(sale());
        till.server().setObserver({});
        fullDisk.reset();
        EXPECT_EQ(errors,
                  certificateEnds ? std::vector<short>{-1016} : std::vector<short>{});  // As the next sale would.
        EXPECT_EQ(till.infoLines().at(0), "1");
        EXPECT_THAT(till.journal(), ElementsAre("XN 1"));
        EXPECT_THAT(till.takePaper(), HasSubstr("12.30"));
        EXPECT_THAT(till.sales("SELECT uniqueNumber FROM Receipt"), ElementsAre("25031400001"));
        EXPECT_EQ(till.server().requests().size(), 1u);

        const std::string reason = certificateEnds ? "Platnosť certifikátu vypršala."_cp1250 : "Do adresára '"_cp1250;
        const auto told = AllOf(StartsWith("Doklad 25031400001: eKasa ho mohla zaevidovať"_cp1250),
                                HasSubstr("offline"), HasSubstr("Neposielajte znova."), HasSubstr(reason));
        EXPECT_THAT(till.screen.notices.take(), Contains(told));
        const std::vector<Coded> entries = till.log.entries.take();
        EXPECT_THAT(entries, Contains(FieldsAre(1, told)));
        EXPECT_THAT(entries, testing::Each(testing::Field(&Coded::text, testing::Not(HasSubstr("neposlal")))));
    }
}

TEST_F(Registration, AJobThatWasUnderWayAtACrashIsNotTakenAgain)
{
    // What a crash would leave at the moment when the server has the request.
    const mode_t mask = ::umask(022);
    std::string marker;
    server().setObserver([&](const sim::EkasaRequest&) {
        marker = sandbox.read("pending.ini");
        EXPECT_THAT(marker, HasSubstr("job="));  // It keeps the job, which may name the customer.
        EXPECT_EQ(std::filesystem::status(sandbox.folder() / "pending.ini").permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        std::filesystem::create_hard_link(sandbox.folder() / "blocek.txt", sandbox.folder() / "kept");
    });
    run(sale());
    server().setObserver({});
    ::umask(mask);
    sandbox.write("pending.ini", marker);
    std::filesystem::rename(sandbox.folder() / "kept", sandbox.folder() / "blocek.txt");

    restart();  // The CHDU holds the document: it stands, and the POS is told so.
    EXPECT_THAT(screen.notices.take(), ElementsAre(HasSubstr("25031400001.\r\nDoklad platí (UID "_cp1250)));
    EXPECT_EQ(infoLines().at(0), "1");
    EXPECT_FALSE(sandbox.exists("blocek.txt") || sandbox.exists("blocek.err") || sandbox.exists("pending.ini"));

    // Another job in that place is simply the next one.
    sandbox.write("pending.ini", marker);
    sandbox.write("blocek.txt", sale("1.00"));
    restart();
    runUntil([&] { return !sandbox.exists("blocek.txt"); });
    EXPECT_THAT(journal(), ElementsAre("XO 1", "XO 2"));
}

}  // namespace
}  // namespace nolta::test
