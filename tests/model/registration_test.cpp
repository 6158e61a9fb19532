#include <fmt/core.h>
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "foundation/text.h"
#include "model/till.h"

namespace nolta::test {
namespace {

using namespace std::chrono_literals;
using sim::EkasaFault;
using sim::PrinterFault;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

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
    for (const EkasaFault fault :
         {EkasaFault::httpError(503), EkasaFault::garbage(), EkasaFault::dropAnswer(), EkasaFault::staleAnswer()}) {
        server().setFaultAt(1, fault);
        model().sendOfflineBatch(0);
        EXPECT_EQ(chdu().offlineDocuments().size(), 2u);
    }
    model().sendOfflineBatch(0);
    EXPECT_THAT(sendings(), ElementsAre("1/2", "1/3", "1/4", "1/5", "1/6", "2/2"));
    EXPECT_THAT(journal(), ElementsAre("XN 1", "XN 2", "XR 1", "XR 1", "XR 1", "XR 1", "XW 1", "XW 2"));
    EXPECT_EQ(server().registeredCount(), 2u);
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

TEST_F(Registration, AnAnswerThatCannotBeReadNamesTheDocumentInDoubt)
{
    server().setFaultAt(1, EkasaFault::garbage());
    EXPECT_THAT(run(sale()), ElementsAre(-1018));
    EXPECT_THAT(lastError, HasSubstr("Doklad 25031400001: nie je známe"));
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

TEST_F(Registration, AnAnswerToAnotherRequestLeavesTheDocumentInDoubt)
{
    EXPECT_THAT(run(sale()), IsEmpty());
    takePaper();
    server().setFaultAt(1, EkasaFault::staleAnswer());
    EXPECT_THAT(run(sale()), ElementsAre(-1018));
    EXPECT_THAT(lastError, HasSubstr("Doklad 25031400002: nie je známe"));
    EXPECT_EQ(trim(takePaper()), "");
    EXPECT_THAT(journal(), ElementsAre("XO 1", "XE 0"));
    EXPECT_THAT(sales("SELECT uid FROM Receipt"), ElementsAre(server().requests().at(0).id));
}

TEST_F(Registration, ARefusalPageConfirmsNothingButAnswersNoOtherRequest)
{
    config().storeXml = true;
    for (const std::string& job : {sale(), exampleJob("location.txt")}) {
        server().setFaultAt(1, EkasaFault::refusalPage());
        EXPECT_THAT(run(job), ElementsAre(-10002));
        EXPECT_THAT(lastError, HasSubstr("Element ID nebol nájdený"));
        EXPECT_THAT(run(job), IsEmpty());
    }
    EXPECT_THAT(journal(), ElementsAre("XE 0", "XO 1", "XE 0", "XL 0"));
    EXPECT_THAT(log.entries.all(), testing::Not(testing::Contains(testing::FieldsAre(-1018, testing::_))));
    EXPECT_THAT(sandbox.read("XML/202503/xmlLog.txt"),
                HasSubstr("REQ2025031400001.xml;ERROR;-10002;Element ID nebol nájdený;\r\n"_cp1250));
}

TEST_F(Registration, AnAnswerInDoubtIsKeptWithItsLine)
{
    config().storeXml = true;
    const std::string unreadable = "\x1F\x8B<<not XML";
    server().setFaultAt(1, EkasaFault::garbage());
    EXPECT_THAT(run(sale()), ElementsAre(-1018));
    EXPECT_EQ(sandbox.read("XML/202503/RESP2025031400001.xml"), unreadable);

    EXPECT_THAT(run(sale()), IsEmpty());
    takePaper();
    server().setFaultAt(1, EkasaFault::staleAnswer());
    EXPECT_THAT(run(sale()), ElementsAre(-1018));
    EXPECT_THAT(sandbox.read("XML/202503/RESP2025031400002.xml"),
                AllOf(HasSubstr(server().requests().at(1).header.at("Uuid")), HasSubstr(server().requests().at(1).id)));

    const std::string line = ";ERROR;-1018;Unexpected response recieved from EKasa server;\r\n";
    EXPECT_EQ(sandbox.read("XML/202503/xmlLog.txt"), "REQ2025031400001.xml" + line + "REQ2025031400002.xml" + line);
}

TEST_F(Registration, AnAnswerUnderAnIdThatTheBooksHoldForAnotherDocumentConfirmsNothing)
{
    EXPECT_THAT(run(sale()), IsEmpty());
    takePaper();
    const std::string first = server().requests().at(0).id;
    server().setFaultAt(1, EkasaFault::reusedId());
    EXPECT_THAT(run(sale()), ElementsAre(-1018));
    EXPECT_THAT(lastError, HasSubstr("Doklad 25031400002: nie je známe"));
    EXPECT_EQ(trim(takePaper()), "");
    EXPECT_THAT(log.entries.all(),
                testing::Contains(testing::FieldsAre(-1018, AllOf(HasSubstr(first), HasSubstr("25031400001")))));

    sellOffline(1);
    server().setFaultAt(1, EkasaFault::reusedId());
    model().sendOfflineBatch(0);
    EXPECT_EQ(chdu().offlineDocuments().size(), 1u);
    EXPECT_THAT(journal(), ElementsAre("XO 1", "XE 0", "XN 2", "XR 2"));
    EXPECT_THAT(sales("SELECT uid FROM Receipt ORDER BY id"), ElementsAre(first, ""));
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
    server().setFaultAt(1, EkasaFault::garbage());
    EXPECT_THAT(run(sale()), ElementsAre(-1018, -999));
    EXPECT_THAT(lastError, HasSubstr("blocek.txt"));

    ASSERT_TRUE(model().submitPrintJob(exampleJob("deposit.txt")));
    runUntilIdle();
    EXPECT_THAT(sandbox.read("pending.ini"), HasSubstr("blocek.txt"));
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
