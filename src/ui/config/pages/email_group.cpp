#include "ui/config/pages/email_group.h"

#include "output/mail/email.h"
#include "ui/common/message_box.h"

namespace nolta::qm3100::ui {
namespace {

void testLogin(const EmailSettings& settings)
{
    if (dal::IndyEmail(settings).verifyLogin())
        showInformation("Connection to mail server OK.");
    else
        showWarning("Connection to mail server FAILED.");
}

}  // namespace

EmailGroup::EmailGroup(const PageContext& context) : Section("gbEmail")
{
    add({"labelMailHost", "Host:"}, makeEdit("editMailHost"));
    add({"labelMailPort", "Port:"}, makeNumberEdit("editMailPort", 587));
    add({"labelMailUser", "Username:"}, makeEdit("editMailUser"));
    add({"labelMailPass", "Password:"}, makePasswordEdit("editMailPass"));
    add({"labelMailTime", "Timeout: [mS]"}, makeNumberEdit("editMailTime", 5000));
    add({"labelMailFrom", "From:"}, makeEdit("editMailFrom"));
    addSwitch({"labelUseExtern", "Extern mail client"}, "swUseExtern");
    addSwitch({"labelUseSSL", "Encryption SSL/TLS"}, "swUseSSL");
    addSwitch({"labelUseAuth", "Authentification"}, "swUseAuth");

    hideRow(add({"labelSslType", "SSL"},
                makeCombo("ComboBoxSslType", {"TLSv1", "TLSv1_1", "TLSv1_2", "SSLv2", "SSLv23", "SSLv3"})));
    hideRow(add({"labelAuthType", "AUTH"},
                makeCombo("ComboBoxAuthType", {"AUTH CRAM-MD5", "AUTH CRAM-SHA1", "AUTH OTP", "AUTH SKEY", "EXTERNAL",
                                               "ANONYMOUS", "AUTH LOGIN", "AUTH PLAIN", "AUTH DIGEST"})));

    addButtons({makeButton({"BitBtnTestEmail", "Test mail server"},
                           [&context] { context.attempt([&] { testLogin(context.draft().email); }); })});
}

}  // namespace nolta::qm3100::ui
