#include "output/mail/email.h"

#include <gmock/gmock.h>

#include "output/scripts.h"
#include "platform/code_page.h"
#include "platform/local_address.h"
#include "support/mail_settings.h"
#include "support/recorders.h"
#include "support/sandbox.h"

namespace nolta::qm3100::dal {
namespace {

using namespace std::string_literals;
using sim::MailServer;
using testing::AllOf;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

const std::string kPdf = "%PDF\r\n.\r\n\0\xFF"s;

struct Email : testing::Test {
    Email()
    {
        writeMissingScripts();
        test::trust(server.authorityPem());
        sandbox.write(R"(a "b"; $c,d/25031400007.pdf)", kPdf);
    }

    bool send(const std::string& recipient = "jan.novak+kasa@posta.example")
    {
        return !createEmail(settings)
                    ->send({recipient, "25031400007", sandbox.path(R"(a "b"; $c,d/25031400007.pdf)")})
                    .has_value();
    }

    test::Sandbox sandbox;
    test::RecordingLog log;
    MailServer server;
    EmailSettings settings = test::settingsFor(server);
};

struct EmailRoute : Email, testing::WithParamInterface<bool> {
    EmailRoute() { settings.externClient = GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(, EmailRoute, testing::Bool(),
                         [](const auto& route) { return route.param ? "Script" : "Smtp"; });

TEST_P(EmailRoute, DeliversTheReceipt)
{
    ASSERT_TRUE(send()) << testing::PrintToString(log.entries.all());

    const sim::Mail mail = server.mails().at(0);
    EXPECT_EQ(mail.heloName, "PX3100WIN");
    EXPECT_EQ(mail.sender, MailServer::kUser);
    EXPECT_EQ(mail.recipients, "jan.novak+kasa@posta.example");
    EXPECT_THAT(mail.headers, AllOf(HasSubstr("Subject: eKASA PX3100WIN doklad:25031400007\n"),
                                    HasSubstr("From: eKASA <kasa@obchod.example>\n"),
                                    HasSubstr("To: <jan.novak+kasa@posta.example>\n"),
                                    HasSubstr("Comments: Blocek zo zariadenia eKASA PX3100WIN\n"),
                                    ContainsRegex("Date: ..., [0-9]{2} ... [0-9]{4} [0-9:]{8} \\+0000\n")));
    EXPECT_EQ(mail.text, "Blocek zo zariadenia eKASA PX3100WIN");
    EXPECT_EQ(mail.attachmentName, "25031400007.pdf");
    EXPECT_EQ(mail.attachmentType, "application/pdf");
    EXPECT_EQ(mail.attachment, kPdf);

    settings.fromAddress = "doklady@obchod.example";
    ASSERT_TRUE(send());
    EXPECT_EQ(server.mails().at(1).sender, "doklady@obchod.example");
}

TEST_P(EmailRoute, EveryFailureIsReportedAndLogged)
{
    ASSERT_TRUE(send());
    EXPECT_FALSE(send("refused@posta.example"));

    settings.pass = "wrong";
    EXPECT_FALSE(send());

    const MailServer withoutTls(MailServer::Access::Open);
    settings.port = withoutTls.port();
    EXPECT_FALSE(send());

    const MailServer untrusted;
    settings.port = untrusted.port();
    settings.pass = MailServer::kPassword;
    EXPECT_FALSE(send());

    EXPECT_THAT(server.mails(), SizeIs(1));
    settings.port = server.port();
    server.stop();
    EXPECT_FALSE(send());
    EXPECT_THAT(log.entries.all(), SizeIs(5));
}

/// The server's own refusal is quoted, as it says why; what the mail library says is in English, and is not.
TEST_F(Email, EachFailureOfTheServerIsSaidInTheOperatorsWords)
{
    EXPECT_FALSE(send("refused@posta.example"));
    settings.pass = "wrong";
    EXPECT_FALSE(send());
    const MailServer untrusted;
    settings.port = untrusted.port();
    settings.pass = MailServer::kPassword;
    EXPECT_FALSE(send());
    settings.port = server.port();
    server.stop();
    EXPECT_FALSE(send());

    const auto said = [](const std::string& text) { return testing::Field(&test::Coded::text, HasSubstr(text)); };
    EXPECT_THAT(
        log.entries.all(),
        testing::ElementsAre(said("Poštový server správu neprijal odpoveďou \"554 Not wanted here\"."_cp1250),
                             said("Poštový server odmietol prihlásenie odpoveďou \"535"_cp1250),
                             said("Zabezpečené spojenie (TLS) s poštovým serverom sa nepodarilo nadviazať."_cp1250),
                             said("K poštovému serveru sa nedá pripojiť."_cp1250)));
}

TEST_P(EmailRoute, TakesOnePlainAddressOnly)
{
    for (const std::string& recipient :
         {""s, "jan"s, "jan@"s, "@x.sk"s, "a@b@x.sk"s, "a..b@x.sk"s, "a@x.sk,b@x.sk"s, "Jan <a@x.sk>"s, "-Kfile@x.sk"s,
          "a@x.sk\r\nRCPT TO:<b@x.sk>"s, "a@x.sk\nBcc: b@x.sk"s, "a@x.sk\0b"s, "$(touch${IFS}hacked)@x.sk"s,
          "a@x.sk\";touch hacked;\""s, "`id`@x.sk"s, "j\xE1n@x.sk"s, std::string(250, 'a') + "@x.sk"})
        EXPECT_FALSE(send(recipient)) << recipient;

    EXPECT_THAT(server.mails(), IsEmpty());
    EXPECT_FALSE(sandbox.exists("hacked"));
}

TEST_F(Email, NeedsNeitherTlsNorALoginWhenBothAreOff)
{
    MailServer relay(MailServer::Access::Open);
    settings.port = relay.port();
    settings.SSL = settings.auth = false;
    EXPECT_TRUE(IndyEmail(settings).verifyLogin());
    EXPECT_TRUE(send());
    EXPECT_THAT(relay.mails(), SizeIs(1));
}

TEST_F(Email, APasswordGoesToAServerElsewhereOnlyOverTls)
{
    const std::string address = platform::localAddress();
    if (address == "127.0.0.1")
        GTEST_SKIP() << "This computer has no address in a network.";
    MailServer stripped(MailServer::Access::LoginWithoutTls, address);
    settings.host = address;
    settings.port = stripped.port();
    settings.SSL = false;
    EXPECT_FALSE(send());
    EXPECT_FALSE(IndyEmail(settings).verifyLogin());

    EXPECT_EQ(stripped.logins(), 0);
    EXPECT_THAT(stripped.mails(), IsEmpty());
    const auto withoutTls = testing::Field(&test::Coded::text, HasSubstr("neponúka STARTTLS"_cp1250));
    EXPECT_THAT(log.entries.all(), testing::ElementsAre(withoutTls, withoutTls));
}

TEST_F(Email, AServerThatRefusesStartTlsIsSaidToRefuseIt)
{
    MailServer refusing(MailServer::Access::RefusesTls);
    settings.port = refusing.port();
    EXPECT_FALSE(send());
    EXPECT_FALSE(IndyEmail(settings).verifyLogin());

    EXPECT_EQ(refusing.logins(), 0);
    const auto refused = testing::Field(
        &test::Coded::text, AllOf(HasSubstr("odmietol STARTTLS"_cp1250), HasSubstr(MailServer::kTlsRefusal)));
    EXPECT_THAT(log.entries.all(), testing::ElementsAre(refused, refused));
}

TEST_F(Email, APasswordMayGoToAServerOnThisComputerWithoutTls)
{
    settings.SSL = false;
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        MailServer local(MailServer::Access::LoginWithoutTls);
        settings.host = host;
        settings.port = local.port();
        EXPECT_TRUE(send()) << host;
        EXPECT_EQ(local.logins(), 1) << host;
        EXPECT_THAT(local.mails(), SizeIs(1)) << host;
    }
}

TEST_F(Email, VerifiesTheLogin)
{
    const auto verifies = [&](auto change) {
        EmailSettings changed = settings;
        change(changed);
        return IndyEmail(changed).verifyLogin();
    };
    EXPECT_TRUE(IndyEmail(settings).verifyLogin());
    EXPECT_FALSE(verifies([](auto& email) { email.pass = "wrong"; }));
    EXPECT_FALSE(verifies([](auto& email) { email.host = ""; }));
    EXPECT_TRUE(verifies([](auto& email) { email.host = "", email.externClient = true; }));

    const MailServer withoutLogin(MailServer::Access::Open);
    EXPECT_FALSE(verifies([&](auto& email) { email.port = withoutLogin.port(), email.SSL = false; }));
}

TEST_F(Email, AnInstallersScriptGetsThePasswordOnItsInputAndIsJudgedByTheStatusFile)
{
    settings.externClient = true;
    sandbox.write("sendEmail.bat", R"sh(cd "$(dirname "$0")"; printf '%s|' "$@" >arguments; env >variables; cat >input
                                        echo '0 ' >>mail/email.sts; exit 3)sh");
    EXPECT_TRUE(send("jan@posta.example"));
    EXPECT_EQ(sandbox.read("arguments"), "127.0.0.1|" + std::to_string(server.port()) +
                                             "|kasa@obchod.example|jan@posta.example|kasa@obchod.example|-|" +
                                             sandbox.folder().string() +
                                             R"(/a "b"; $c,d/25031400007.pdf|25031400007|)");
    EXPECT_EQ(sandbox.read("input"), MailServer::kPassword + "\n"s);
    EXPECT_THAT(sandbox.read("variables"), Not(HasSubstr(MailServer::kPassword)));

    sandbox.write("sendEmail.bat", "exit 0");
    EXPECT_FALSE(send());
}

}  // namespace
}  // namespace nolta::qm3100::dal
