#include "ui/config/config_form.h"

#include <QScreen>

#include "foundation/lang.h"
#include "model/nolta_model.h"
#include "ui/common/text.h"
#include "ui/config/login_panel.h"
#include "ui/config/look.h"
#include "ui/config/pages/connection_page.h"
#include "ui/config/pages/ekasa_page.h"
#include "ui/config/pages/expert_page.h"
#include "ui/config/pages/intake_page.h"
#include "ui/config/pages/print_format_page.h"
#include "ui/config/pages/round_page.h"
#include "ui/config/pages/users_page.h"
#include "ui/config/pages/vat_page.h"
#include "ui/config/settings_panel.h"

namespace nolta::qm3100::ui {
namespace {

constexpr QSize kPreferredSize(1000, 660);

}  // namespace

TformConfig::TformConfig(ConfigCallbacks callbacks)
    : Form("formConfig"),
      callbacks_(std::move(callbacks)),
      panelMain_(named<QStackedWidget>("panelMain")),
      panelLogin_(new LoginPanel([this](const UserAccount& user) { logIn(user); })),
      settings_(new SettingsPanel([this] { btnSaveConfigClick(); })),
      intake_(new IntakePage(context_)),
      connection_(new ConnectionPage(context_, callbacks_.titleChanged)),
      ekasa_(new EkasaPage(context_, [this] { endProgram(); })),
      vat_(new VatPage(context_)),
      printFormat_(new PrintFormatPage(context_)),
      users_(new UsersPage(context_,
                           [this](std::size_t index, const UserAccount& user) {
                               if (&configurationLocator().users.at(index) == currentUser_)
                                   applyRights(user);
                           })),
      expert_(new ExpertPage(context_)),
      languageObserver_(std::make_shared<Lang::InitLangObserver<TformConfig>>(*this))
{
    addPages();
    panelMain_->addWidget(panelLogin_);
    panelMain_->addWidget(settings_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(panelMain_);

    setStyleSheet(configStyleSheet());
    orderTabsByLayout(*this);
    resize(kPreferredSize.boundedTo(screen()->availableSize()));
    translateCaptions();
    Lang::addObserver(languageObserver_);
}

TformConfig::~TformConfig()
{
    joinWorker();
    delete panelMain_;  // The pages use the context, which would otherwise go first.
}

/// The hidden pages are not offered to any user, but their settings are loaded and saved like the others.
void TformConfig::addPages()
{
    settings_->addPage(intake_, "btnListener");
    settings_->addPage(connection_, "btnConnection");
    settings_->addPage(ekasa_, "btnEKasa")->hide();
    settings_->addPage(vat_, "btnDphEmail")->hide();
    settings_->addPage(printFormat_, "btnPx2100")->hide();
    settings_->addPage(new RoundPage(context_));
    settings_->addPage(users_, "btnUser");
    settings_->addPage(expert_, "btnExpert");
}

void TformConfig::setModel(bll::NoltaModel* model)
{
    if (!model)
        joinWorker();
    Form::setModel(model);
    context_.model = model;
}

void TformConfig::translateCaptions()
{
    setWindowTitle(translated("formConfig", "Konfigurácia tlačového manažéra"));
    retranslate(*this);
    for (ConfigPage* page : context_.pages())
        page->translateCaptions();
}

void TformConfig::loadAuth(const EKasa::Auth* auth)
{
    ekasa_->loadAuth(auth);
}

void TformConfig::enableIdentityControls(bool enable)
{
    ekasa_->enableIdentityControls(enable);
}

/// The pages are filled only once, so what was typed but not saved is still there at the next opening.
void TformConfig::FormShow()
{
    if (!std::exchange(settingsLoaded_, true))
        context_.loadSettings();
    users_->load(configurationLocator());
    settings_->showFirstPage();
    panelLogin_->reset();
}

bool TformConfig::FormCloseQuery()
{
    closeAfterSave_ = isSaving();
    return !closeAfterSave_;
}

void TformConfig::FormClose()
{
    panelMain_->setCurrentWidget(panelLogin_);
    expert_->restoreLanguage();
}

void TformConfig::logIn(const UserAccount& user)
{
    currentUser_ = &user;
    applyRights(user);
    panelMain_->setCurrentWidget(settings_);
    settings_->focusNavigation();
}

void TformConfig::applyRights(const UserAccount& user)
{
    const bool keepsOwnIdentity = model() && model()->printerModel() == dal::PrinterModel::Px3100;
    intake_->allow(user.listener);
    connection_->allow(user.connection);
    ekasa_->allow(user.ekasa && !keepsOwnIdentity);
    vat_->allow(user.dph);
    printFormat_->allow(user.px2100);
    printFormat_->allowEmail(user.email);
    users_->allow(user.users);
    expert_->allow(user.expert);
}

void TformConfig::endProgram()
{
    close();
    if (callbacks_.closeProgram)
        platform::mainThread().post(callbacks_.closeProgram);  // Not from within a task of the model that it destroys.
}

}  // namespace nolta::qm3100::ui
