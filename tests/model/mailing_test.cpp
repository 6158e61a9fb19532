/*
 * Runs whole receipt jobs through a till wired to simulated eKasa, printer and mail servers, and
 * checks whether each receipt leaves as a PDF by mail or falls back to paper. A job asks for mail
 * by carrying an address, and the till's in-memory settings choose between the mail script and
 * direct SMTP. The fixtures build on one another, adding the route, a file mask or a staged kill
 * to the same till and mail server. Screen, log, paper and mail boxes are emptied as they are
 * read, so the order of the checks matters.
 */
#include <filesystem>

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "foundation/text.h"
#include "model/till.h"
#include "output/pdf/headless_graphics.h"
#include "output/scripts.h"
#include "support/mail_settings.h"
#include "support/pdf_reader.h"

namespace nolta::test {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

// The address goes in between the tags unescaped, so quotes, control bytes and line ends reach the
// till's parser just as a test wrote them.
std::string saleFor(const std::string& address)
{
    return receipt(item("Ľanový ručník", "1NNN", "12.30"), "12.30", "^e" + address + "^k");
}

struct Mailing : testing::Test {
    Mailing()
    {
        qm3100::dal::writeMissingScripts();
        till.config().email = settingsFor(mailServer);
        trust(mailServer.authorityPem());
    }

    /// The job ends well, on paper, and the log and the operator have a word on why. The reason is in UTF-8.
    void expectPrintedInstead(const std::string& job, const std::string& reason)
    {
        // Log and screen hold Windows-1250 text, while the paper is compared in UTF-8, so only the
        // reason needs converting.
        const std::string why = utf8ToCp1250(reason);
        // Drops what earlier jobs left, so that a match below can come only from this job. This
        // lets one test call the helper repeatedly.
        till.log.entries.take();
        till.screen.notices.take();
        EXPECT_THAT(till.run(job), IsEmpty());
        EXPECT_THAT(till.takePaper(), HasSubstr("Ľanový ručník"));
        EXPECT_THAT(till.log.entries.take(), Contains(Field(&Coded::text, HasSubstr(why))));
        EXPECT_THAT(till.screen.notices.take(),
                    Contains(AllOf(HasSubstr(" sa nepodarilo poslať e-mailom. "_cp1250), HasSubstr(why),
                                   HasSubstr(" Vytlačí sa na papier."_cp1250))));
    }

    // Members are built in this order and destroyed in reverse: the mail server has its port
    // before the settings name it, and it outlives the till that may still talk to it.
    qm3100::dal::HeadlessGraphics graphics;
    sim::MailServer mailServer;
    Till till;
};

struct MailingRoute : Mailing, testing::WithParamInterface<bool> {
    // Runs after the Mailing constructor has assigned the email settings as a whole. Set any
    // earlier, the flag would be overwritten.
    MailingRoute() { till.config().email.externClient = GetParam(); }
};

// The parameter is the externClient flag, and the generator turns it into the suffix of the test's
// name: false gives "/Smtp", true gives "/Script".
INSTANTIATE_TEST_SUITE_P(, MailingRoute, testing::Bool(),
                         [](const auto& route) { return route.param ? "Script" : "Smtp"; });

TEST_P(MailingRoute, ARegisteredReceiptIsMailedInsteadOfPrinted)
{
    // With printer copies switched on as well, the empty paper further down shows that a mailed
    // receipt prints neither an original nor a copy.
    till.config().billPrinterCopy = true;
    EXPECT_THAT(till.run(saleFor("jan@posta.example")), IsEmpty());

    const sim::EkasaRequest request = till.server().requests().at(0);
    const sim::Mail mail = mailServer.mails().at(0);
    EXPECT_EQ(mail.recipients, "jan@posta.example");
    EXPECT_THAT(mail.headers, HasSubstr("doklad:25031400001\n"));
    EXPECT_EQ(mail.attachment, till.sandbox.read("mail/25031400001.pdf"));
    // The UID and OKP are compared with the request that the server received, not with fixed text.
    // The last matcher keeps the customer's address out of the document itself.
    EXPECT_THAT(pdfText(mail.attachment),
                AllOf(HasSubstr("Žltý kôň s.r.o.\n"), HasSubstr("Ľanový ručník"), HasSubstr("Suma celkom: 12.30 EUR"),
                      HasSubstr("UID: " + request.id + "\nOKP: " + request.okp), Not(HasSubstr("@"))));
    EXPECT_EQ(pdfQrCode(mail.attachment), request.id);

    EXPECT_EQ(till.takePaper(), "");
    EXPECT_THAT(till.journal(), ElementsAre("XO 1"));
    EXPECT_THAT(till.sales("SELECT mailAddr FROM Receipt"), ElementsAre("jan@posta.example"));

    // A sale without an address follows, to show that the previous customer's address does not
    // carry over: it takes number 25031400002, goes to paper, and the mail count stays at one.
    EXPECT_THAT(till.run(sale()), IsEmpty());
    EXPECT_THAT(till.takePaper(), HasSubstr("25031400002"));
    EXPECT_THAT(mailServer.mails(), SizeIs(1));
}

TEST_P(MailingRoute, WhatCannotBeMailedIsPrinted)
{
    const std::string notPlain = "nie je jedna obyčajná adresa";
    expectPrintedInstead(saleFor("a@x.sk\";touch hacked;\""), notPlain);
    // The address closes a quoted argument and appends a touch command. The file would appear if a
    // shell ever ran that text.
    EXPECT_FALSE(till.sandbox.exists("hacked"));
    expectPrintedInstead(saleFor("a@x.sk\rBcc: b@x.sk"), notPlain);
    // Without the bytes that a printer would drop, each would be another customer's address.
    using namespace std::string_literals;
    // The s suffix keeps the zero byte, at which a plain literal would end as "anna". The \x7F
    // literal is split because a hex escape would also swallow the "e" that follows.
    for (const std::string& address :
         {"anna\0evil@x.sk"s, "anna\tevil@x.sk"s, "anna\x7F"s + "evil@x.sk", "anna\033vil@x.sk"s, "anna#evil@x.sk"s})
        expectPrintedInstead(saleFor(address), notPlain);
    // A line feed ends the job's line, so the job itself is faulty.
    EXPECT_THAT(till.run(saleFor("a@x.sk\r\nBcc: b@x.sk")), ElementsAre(-1003));

    // Each receipt printed above used up a number: two single cases and five from the loop make 1
    // to 7, and the faulty job took none. The next is therefore 25031400008, and a folder under
    // that name stops its PDF from being written. Adding a case above shifts this number and the
    // 25031400009 below.
    create_directories(till.sandbox.folder() / "mail/25031400008.pdf");
    expectPrintedInstead(saleFor("jan@posta.example"), "25031400008.pdf");
    EXPECT_THAT(mailServer.mails(), IsEmpty());

    // Stopped only now: the empty mailbox checked above proves something only while the server
    // could still have received mail.
    mailServer.stop();
    expectPrintedInstead(saleFor("jan@posta.example"), "Doklad 25031400009 sa nepodarilo poslať e-mailom.");
}

/// The mail script runs only while no other account may change it. One that has become another's since the start is
/// not run: the receipt goes to paper, and the operator learns why.
TEST_F(Mailing, AScriptThatAnotherAccountMayChangeIsNotRunAndTheOperatorIsTold)
{
    till.config().email.externClient = true;
    till.start();
    // Changed after the start, so that a check made only at the start would miss it. The script
    // must be examined again when it is about to run.
    std::filesystem::permissions(till.sandbox.path("sendEmail.bat"), std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::add);
    expectPrintedInstead(saleFor("jan@posta.example"), "Program ho preto nespustí.");
    EXPECT_THAT(mailServer.mails(), IsEmpty());
}

/// New files are as open as the process's mask lets them, so the test sets a usual one before anything is written.
struct UsualFileMask {
    // The mask belongs to the whole process, so the old one is kept and put back. Under 022, files
    // usually come out as 0644 and folders as 0755, which makes a stricter mode visible as the
    // till's own doing.
    UsualFileMask() : before(::umask(022)) {}
    ~UsualFileMask() { ::umask(before); }
    mode_t before;
};

// The order of the bases matters: the mask is set before Mailing creates the till and its files,
// and restored after they are gone.
struct PrivateData : UsualFileMask, Mailing {};

TEST_F(PrivateData, WhatNamesACustomerIsTheTillUsersAlone)
{
    namespace fs = std::filesystem;
    till.config().debug = true;
    till.config().email.externClient = true;
    EXPECT_THAT(till.run(saleFor("jan@posta.example")), IsEmpty());
    ASSERT_THAT(mailServer.mails(), SizeIs(1));

    // Looks at the entry itself rather than at a link's target. It also takes the full paths from
    // the iterator below, since joining a folder with an absolute path yields that path alone.
    const auto permissions = [&](const fs::path& name) {
        return fs::symlink_status(till.sandbox.folder() / name).permissions();
    };
    // Checked first, because the loop below would pass without a word over a file that was never
    // written.
    for (const char* name : {"Sales/sales.db", "Sales/sales.db-wal", "XML", "mail/25031400001.pdf"})
        EXPECT_TRUE(till.sandbox.exists(name)) << name;
    for (const char* folder : {"Sales", "XML", "mail"}) {
        EXPECT_EQ(permissions(folder), fs::perms::owner_all) << folder;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(till.sandbox.folder() / folder)) {
            // The one file in these folders meant to be shared; its 0644 is checked at the end.
            if (entry.path().filename() != "email.sts") {
                EXPECT_EQ(permissions(entry), entry.is_directory() ? fs::perms::owner_all : fs::perms(0600)) << entry;
            }
        }
    }
    // The copy of the job holds the customer's address.
    EXPECT_EQ(permissions("debug.txt"), fs::perms(0600));
    // What the POS or the mail script reads keeps the usual permissions.
    for (const char* shared : {"info.txt", "mail/email.sts"})
        EXPECT_EQ(permissions(shared), fs::perms(0644)) << shared;
}

TEST_F(Mailing, AnOfflineReceiptIsPrintedAndNeverMailed)
{
    till.server().setFault(sim::EkasaFault::unreachable());
    EXPECT_THAT(till.run(saleFor("jan@posta.example")), IsEmpty());
    EXPECT_THAT(till.takePaper(), HasSubstr("OFFLINE DOKLAD"));

    // Once eKasa can be reached, the next sale also delivers the waiting one, hence two
    // registrations. The late registration must not trigger a mail for a receipt already handed
    // over on paper.
    till.server().setFault(sim::EkasaFault::none());
    till.run(sale());
    EXPECT_EQ(till.server().registeredCount(), 2U);
    EXPECT_THAT(mailServer.mails(), IsEmpty());
}

TEST_F(Mailing, AVoidDocumentSaysSoAndHasNoQrCode)
{
    till.config().printer.test = true;
    EXPECT_THAT(till.run(saleFor("jan@posta.example")), IsEmpty());

    const std::string pdf = mailServer.mails().at(0).attachment;
    // The optional spaces accept the word both whole and as the PDF reader may return widely
    // spaced letters.
    EXPECT_THAT(pdfText(pdf), AllOf(HasSubstr("Ľanový ručník"), testing::ContainsRegex("N ?E ?P ?L ?A ?T ?N ?Ý")));
    EXPECT_EQ(pdfQrCode(pdf), "");
}

TEST_F(Mailing, NewSettingsTakeEffectWhenTheyAreApplied)
{
    // Started with the first server's settings, so that the till has something to replace. The new
    // values are applied by the reload, after which listening is switched on.
    till.start();
    sim::MailServer other(sim::MailServer::Access::Open);
    till.config().email.port = other.port();
    till.config().email.SSL = till.config().email.auth = false;
    till.model().reloadConfiguration();
    till.model().setListening(true);

    EXPECT_THAT(till.run(saleFor("jan@posta.example")), IsEmpty());
    EXPECT_THAT(other.mails(), SizeIs(1));
}

/// A kill after eKasa's answer and before the CHDU's record leaves the sale to the next start, which completes it.
struct MailingAtTheStart : Mailing {
    // Stages the kill without ending the process: the printer refuses the record, the marker is
    // copied while the till asks the operator, and once the job has failed with -1015 that copy is
    // put back. The next start then finds the disk as it was in mid-sale.
    void killBeforeTheChduRecord(const std::string& job)
    {
        till.start();
        std::string marker;
        // Keeps the first non-empty reading, as a later question may find the marker already
        // changed. The callback refers to a local variable, so it has to be cleared before this
        // method returns.
        till.screen.whileAsked = [&] { marker = marker.empty() ? till.sandbox.read("pending.ini") : marker; };
        till.printer().inject({.kind = sim::PrinterFault::Refuse, .at = "W XO", .status = 0x4565});
        EXPECT_THAT(till.run(job), ElementsAre(-1015));
        till.sandbox.write("pending.ini", marker);
        till.screen.whileAsked = {};
        till.screen.questions.take();
        till.screen.notices.take();
        till.takePaper();
    }

    /// Without reading "config.ini" again, which does not hold the mail server's settings.
    void startAgain()
    {
        // The old host must be gone before a new one starts on the same folder.
        till.host.reset();
        till.start();
    }
};

TEST_F(MailingAtTheStart, AReceiptCompletedThenIsMailedAsItWouldHaveBeen)
{
    killBeforeTheChduRecord(saleFor("jan@posta.example"));
    startAgain();
    EXPECT_THAT(
        till.screen.notices.take(),
        ElementsAre(HasSubstr(" a bol doplnený do uzávierok. Poslal sa teraz e-mailom. Neposielajte znova."_cp1250)));
    EXPECT_THAT(till.screen.questions.take(), IsEmpty());
    const sim::Mail mail = mailServer.mails().at(0);
    EXPECT_EQ(mail.recipients, "jan@posta.example");
    EXPECT_THAT(mail.headers, HasSubstr("doklad:25031400001\n"));
    const sim::EkasaRequest request = till.server().requests().at(0);
    EXPECT_THAT(pdfText(mail.attachment),
                AllOf(HasSubstr("Ľanový ručník"), HasSubstr("UID: " + request.id + "\nOKP: " + request.okp)));
    EXPECT_EQ(till.takePaper(), "");

    startAgain();  // It is settled, and mailed once.
    EXPECT_THAT(mailServer.mails(), SizeIs(1));
}

TEST_F(MailingAtTheStart, AReceiptThatCannotBeMailedThenIsOfferedForPrinting)
{
    killBeforeTheChduRecord(saleFor("jan@posta.example"));
    // Stopped after the staged kill and before the start, so the attempt that fails is the one
    // made while completing the sale.
    mailServer.stop();
    // Allows one yes, which answers the offer to print. The paper checked below depends on it.
    till.screen.yesAnswers = 1;
    startAgain();
    EXPECT_THAT(till.screen.questions.take(),
                ElementsAre(HasSubstr("Doklad 25031400001 platí, ale nebol vytlačený"_cp1250)));
    EXPECT_THAT(till.screen.notices.take(),
                ElementsAre(HasSubstr(" E-mailom sa poslať nedal. Vytlačil sa teraz. Neposielajte znova."_cp1250)));
    EXPECT_THAT(till.takePaper(), AllOf(HasSubstr("25031400001"), HasSubstr("Ľanový ručník")));
    till.model().checkPrintedCopy();  // As of any receipt that went to paper.
    EXPECT_THAT(till.takePaper(), HasSubstr("KOPIA DOKLADU"));
}

}  // namespace
}  // namespace nolta::test
