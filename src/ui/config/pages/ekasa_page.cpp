#include "ui/config/pages/ekasa_page.h"

#include <algorithm>

#include "ekasa/client/auth.h"
#include "ekasa/client/receipt_header.h"
#include "foundation/paths.h"
#include "model/nolta_model.h"
#include "platform/code_page.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"
#include "ui/config/pages/identity_text.h"
#include "ui/config/widgets/file_dialog.h"

namespace nolta::qm3100::ui {
namespace {

/// As `validateAuthData`, which would turn a refused password into a text like any other. Here it is raised.
bool validate(const EKasa::Auth& auth, std::string& message)
{
    EKasa::AuthData(auth).keyStore();
    return EKasa::validateAuthData(auth, message);
}

}  // namespace

EkasaPage::EkasaPage(PageContext& context, Handler identityWritten)
    : ConfigPage(context, "cardId", "cpanelId"), identityWritten_(std::move(identityWritten))
{
    addIdentityCard(addCard("cardIdId", "btnEkasaUser"));
    addImportCard(addCard("cardIdImport", "btnEkasaImport"));
}

void EkasaPage::addIdentityCard(Card& card)
{
    Section& identity = card.addSection(Card::Left, "sectionIdentity");
    memoHead_->setReadOnly(true);
    identity.addWide({"labelHead", "Hlavička dokladu"}, memoHead_);
    identity.add("labelPayer", swPayer_)->setReadOnly();
    identity.add("labelPortable", swPortable_)->setReadOnly();
    btnRefreshAuth_ = makeButton("btnRefreshAuth", [this] {
        context_.usePrinter(*btnRefreshAuth_, [this](bll::NoltaModel&) { loadAuth(nullptr); });
    });
    identity.addButtons({btnRefreshAuth_});

    Section& server = card.addSection(Card::Right, "sectionEkasaServer");
    server.add({"labelHttpResTime", "Response timeout"}, editHttpResTime_);
    server.addSwitch("labelOfflineMsg", "swOfflineMsgs");
    server.addSwitch("labelException", "swException");
    server.addSwitch("labelTest", "swEkasaTest");
    onExit(*editHttpResTime_, [this] { editHttpResTimeExit(); });
}

void EkasaPage::addImportCard(Card& card)
{
    Section& files = card.addSection(Card::Left, "sectionImport");
    files.addWide("editAuthPath", editAuthPath_, makeButton("btnListAuth", [this] {
                      chooseDocument(*editAuthPath_, "Cesta k autentifikačnému XML súboru"_cp1250);
                  }));
    files.addWide("editIdPath", editIdPath_, makeButton("btnListIdentify", [this] {
                      chooseDocument(*editIdPath_, "Cesta k identifikačnému XML súboru"_cp1250);
                  }));
    files.addWide("editCertPass", editCertPass_);

    btnLoadImport_ = makeButton("btnLoadImport", [this] {
        context_.usePrinter(*btnLoadImport_, [this](bll::NoltaModel&) {
            if (const auto auth = importAuth())
                loadAuth(auth.get());
        });
    });
    btnWriteImport_ = makeButton("btnWriteImport", [this] {
        context_.usePrinter(*btnWriteImport_, [this](bll::NoltaModel& model) { writeImport(model); });
    });
    files.addButtons({btnLoadImport_, btnWriteImport_});

    memoAuth_->setReadOnly(true);
    memoAuth_->setPlainText("Vyčítané údaje");
    memoAuth_->setMinimumHeight(440);
    card.addSection(Card::Right, "sectionImportedData").addWidget(memoAuth_);
}

void EkasaPage::enableIdentityControls(bool enable)
{
    for (const char* name : {"btnWriteImport", "btnLoadImport", "btnListAuth", "btnListIdentify", "editCertPass",
                             "editIdPath", "editAuthPath", "editHttpResTime", "swException", "swPortable", "swPayer"})
        findChild<QWidget*>(name)->setEnabled(enable);
}

void EkasaPage::editHttpResTimeExit()
{
    editHttpResTime_->setText(QString::number(std::clamp<qlonglong>(
        editHttpResTime_->text().toLongLong(), EetSettings::kShortestTimeout, EetSettings::kLongestTimeout)));
}

void EkasaPage::chooseDocument(QLineEdit& edit, const std::string& title)
{
    const std::string folder = getDirectory(configurationLocator().paths.outPath);
    if (const auto file = chooseFile(this, {.title = title, .startAt = folder, .type = FileType::Xml}))
        edit.setText(toUnicodeString(*file));
}

void EkasaPage::loadAuth(const EKasa::Auth* auth)
{
    bll::NoltaModel* model = context_.model;
    if (!model || model->printerModel() != dal::PrinterModel::Px2100)
        return;
    try {
        if (auth)
            return showAuth(*auth);
        if (const auto stored = model->loadIdentity())
            return showAuth(*stored);
        const QString failure = translated("authFailedToLoad", "Auth failed to load");
        showInMemos(failure, failure);
    } catch (const OpenSSL::X509PasswordException& error) {
        showInMemos(error.passwordMissing() ? "Zadajte heslo" : "Heslo je neplatné");
        platform::mainThread().synchronize([this] {
            if (editCertPass_->isVisible())
                editCertPass_->setFocus();
        });
    } catch (const std::runtime_error& error) {
        showInMemos(toUnicodeString(error.what()));
    }
}

void EkasaPage::showAuth(const EKasa::Auth& auth)
{
    if (std::string reason; !validate(auth, reason))
        return showInMemos(toUnicodeString(reason));

    const auto identity = EKasa::identityFromDocuments(auth);
    showInMemos(toUnicodeString(identityText(auth)), QString::fromStdString(EKasa::receiptHeaderText(*identity)));
    platform::mainThread().synchronize([&] {
        swPayer_->setChecked(identity->hasIcDph());
        swPortable_->setChecked(identity->isPortable());
    });
}

void EkasaPage::showInMemos(const QString& authText, const QString& headText)
{
    platform::mainThread().synchronize([&] {
        memoAuth_->setPlainText(authText.trimmed());
        memoHead_->setPlainText(headText.trimmed());
    });
}

std::unique_ptr<EKasa::Auth> EkasaPage::importAuth()
{
    const auto refuse = [](const QString& reason) {
        showWarning(reason);
        return nullptr;
    };
    const EKasa::Auth::Files files = {ansiCString(editAuthPath_->text()), ansiCString(editIdPath_->text())};
    if (files.identityPath.empty() || files.authenticationPath.empty())
        return refuse(translated("fillInAuthPath", "Fill in path to auth and id data"));
    if (!fileExists(files.identityPath) && !fileExists(files.authenticationPath))
        return refuse(translated("invalidFilePath", "File path is invalid"));

    try {
        auto auth = std::make_unique<EKasa::Auth>(files, ansiCString(editCertPass_->text()));
        std::string message;
        const bool isUsable = validate(*auth, message);
        if (!message.empty())
            showWarning(toUnicodeString(message));
        return isUsable ? std::move(auth) : nullptr;
    } catch (const OpenSSL::X509PasswordException& error) {
        return refuse(error.passwordMissing() ? "Zadajte heslo k certifikátu" : "Heslo k certifikátu sa nezhoduje");
    } catch (const std::runtime_error& error) {
        return refuse(toUnicodeString(error.what()));
    }
}

void EkasaPage::writeImport(bll::NoltaModel& model)
{
    const auto pause = model.pauseIntake();  // The messages on the way run the event loop.
    const auto auth = importAuth();
    if (!auth)
        return;
    context_.draft();  // A field that cannot be stored has to be refused while the CHDU is still untouched.
    if (!model.writeAuthToChdu(*auth))
        return;

    context_.storeSettings();
    if (!configurationLocator().save())
        return showNotSaved();
    model.setListening(false);
    showInformation("Certifikačné údaje zapísané do CHDU.\r\nAplikáciu RK3100 treba reštartovať.");
    identityWritten_();
}

}  // namespace nolta::qm3100::ui
