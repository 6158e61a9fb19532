/*
 * Builds the main window and keeps what it shows in step with the program's state. A stack holds
 * the welcome page and the work page; the tray icon, the state panel and trayImage_ change
 * together through setTrayImage. Reports from the model and the configuration form arrive through
 * callbacks, and those that may come from a worker are passed to the main thread before they touch
 * a widget. While a document is being made, enableForms locks the windows that could disturb it
 * and afterwards gives the keyboard focus back.
 */
#include "ui/main_window/main_window.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <chrono>

#include "foundation/constants.h"
#include "model/nolta_model.h"
#include "ui/common/handlers.h"
#include "ui/common/styles.h"
#include "ui/common/text.h"
#include "ui/common/widgets.h"
#include "ui/main_window/figures_panel.h"
#include "ui/main_window/forms.h"
#include "ui/main_window/outside_programs.h"
#include "ui/main_window/state_panel.h"
#include "ui/main_window/tray_menu.h"
#include "ui/main_window/welcome_panel.h"
#include "ui/single_instance.h"

namespace nolta::qm3100::ui {

// The callbacks given to Forms use members that are initialised after it, such as trayIcon_ and
// panelTop_, so none of them may be called while Forms is being built. The window flags leave out
// the close button; closing goes through the program's own button or menu.
TformMain::TformMain(SingleInstance& instance)
    : QMainWindow(nullptr, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
      instance_(instance),
      languageObserver_(std::make_shared<Lang::InitLangObserver<TformMain>>(*this)),
      forms_(std::make_unique<Forms>(
          ConfigCallbacks{.saveStarted = [this] { setTrayImage(TrayImage::Ready); },
                          .infoCallback = [this](const be::FullInfo& info) { infoCallback(info); },
                          .printerChecked = [this](be::PrinterStatus status) { showPrinterChecked(status); },
                          .titleChanged = [this](const std::string& title) { instance_.claim(title); },
                          .closeProgram = [this] { beginClosing(); }},
          [this](bool enabled) { enableForms(enabled); })),
      menu_(new TrayMenu(this)),
      panelWelcome_(new WelcomePanel(openMakerSite)),
      panelTop_(named<StatePanel>("panelTop")),
      panelMain_(new FiguresPanel),
      menuButton_(asPrimary(named<QPushButton>("BitBtnMenu"))),
      minimizeButton_(named<QPushButton>("BitBtnMinimize")),
      closeButton_(named<QPushButton>("BitBtnClose")),
      statusFamily_(named<QLabel>("statusFamily", "Connect")),
      statusNotice_(named<QLabel>("statusNotice")),
      trayIcon_(named<QSystemTrayIcon>("trayIcon", this))
{
    setObjectName("formMain");
    setWindowTitle("eKASA PX3100");
    auto* pages = new QStackedWidget;
    // The order matters: showWelcome picks page 0 for the welcome and page 1 for the work panel.
    pages->addWidget(panelWelcome_);
    pages->addWidget(makeWorkPanel());
    setCentralWidget(pages);
    makeStatusBar();
    makeTrayIcon();
    connectCommands();
    translateCaptions();
    // Registered only now, since a change of language calls translateCaptions, which needs the
    // widgets above.
    Lang::addObserver(languageObserver_);
    releaseUnusedStyleRules();
    instance_.onRestore = [this] { trayIconDblClick(); };
    // No signal tells that the tray has gone.
    auto* trayWatch = new QTimer(this);
    // The check costs little when nothing is amiss: it returns at once unless the window is hidden
    // in a tray that has gone.
    on(trayWatch, &QTimer::timeout, [this] { showWithoutTray(); });
    trayWatch->start(std::chrono::seconds(1));
}

TformMain::~TformMain()
{
    // Done here and not left to the members' destructors, so that the workers are joined and the
    // forms let go of the model while the whole window still exists.
    releaseModel();
    // The instance is only referred to and can outlive the window, so it must not keep a callback
    // that holds this.
    instance_.onRestore = nullptr;
}

QWidget* TformMain::makeWorkPanel()
{
    // The button and the tray icon share one menu, so disabling or translating an item takes
    // effect in both.
    menuButton_->setMenu(menu_);
    on(minimizeButton_, &QPushButton::clicked, [this] { appEventsMinimize(); });
    on(closeButton_, &QPushButton::clicked, [this] { ActionCloseExecute(); });
    auto* panelBottom = named<QWidget>("panelBottom");
    auto* buttons = new QHBoxLayout(panelBottom);
    buttons->setContentsMargins({});
    buttons->addWidget(menuButton_);
    buttons->addSpacing(24);
    buttons->addStretch();
    buttons->addWidget(minimizeButton_);
    buttons->addWidget(closeButton_);

    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(14);
    layout->addWidget(panelTop_);
    layout->addWidget(panelMain_, 1);
    layout->addWidget(panelBottom);
    return panel;
}

void TformMain::makeStatusBar()
{
    // Otherwise QLabel would guess the format, and a notice containing something like a tag would
    // be shown as rich text.
    statusNotice_->setTextFormat(Qt::PlainText);
    statusNotice_->setSizePolicy(QSizePolicy::Ignored,
                                 QSizePolicy::Preferred);  // A long one must not widen the window.
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar1");
    bar->setSizeGripEnabled(false);
    for (QLabel* label :
         {named<QLabel>("statusVersion", toUnicodeString(kProgramVersion)), statusFamily_, statusNotice_}) {
        label->setIndent(18);
        // Only the notice stretches. As its own width is ignored, it gets what the version and the
        // family leave over.
        bar->addWidget(asHint(label), label == statusNotice_ ? 1 : 0);
    }
}

void TformMain::makeTrayIcon()
{
    trayIcon_->setToolTip("eKASA RK3100 (ePX3100)");
    trayIcon_->setContextMenu(menu_);
    connect(trayIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Many trays report a double click as two single ones.
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            trayIconDblClick();
    });
}

void TformMain::translateCaptions()
{
    // The menu comes first, because the close button below copies its caption from the menu item.
    menu_->translateCaptions();
    panelWelcome_->translateCaptions();
    panelMain_->translateCaptions();
    // Shows the same state again, only to have its words in the new language.
    panelTop_->showState(trayImage_);
    menuButton_->setText(translated("mainMenu", "&Ponuka"));
    minimizeButton_->setText(translated("mainMinimize", "Minimalizuj"));
    closeButton_->setText(menu_->item("UkonciRK3100")->text());
}

void TformMain::showWelcome(bool welcome)
{
    static_cast<QStackedWidget*>(centralWidget())->setCurrentIndex(welcome ? 0 : 1);
}

// The one place that changes trayImage_, so that the icon and the panel cannot disagree.
// onLoadDone reads the value back to tell the model how the start went.
void TformMain::setTrayImage(TrayImage image)
{
    trayImage_ = image;
    trayIcon_->setIcon(stateIcon(image));
    panelTop_->showState(image);
}

void TformMain::showBalloon(const QString& title, const QString& text)
{
    trayIcon_->showMessage(title, text, QSystemTrayIcon::Information);
}

/// The forms that make a document, and the configuration window, stay open to the operator: what they ask of the
/// printer meanwhile is refused with "Printer is busy", or waits until the document is done, and either way the
/// operator is told and keeps what was typed. A disabled window would drop a click without a word.
void TformMain::enableForms(bool enabled)
{
    // Calls nest, and only the outermost pair acts: two disablings count 0, 1, 2 and only the
    // first locks; two enablings count 2, 1, 0 and only the last unlocks. Each disabling therefore
    // needs its enabling, or the windows stay locked.
    if (enabled ? --disablings_ != 0 : disablings_++ != 0)
        return;
    const std::initializer_list<QWidget*> windows = {this, &forms_->formInfo, &forms_->formEkasaBills};
    for (QWidget* window : windows) {
        // The focus must be noted before the window is disabled, as disabling clears it. A window
        // without a focused control adds a null pointer, which restoreFocus skips.
        if (!enabled && window->isVisible())
            focusedControls_.emplace_back(window->focusWidget());
        window->setEnabled(enabled);
    }
    menu_->enableTopLevel(enabled);
    if (enabled)
        restoreFocus();
}

/// A disabled control loses the keyboard, and the operator may have been in the middle of an entry.
void TformMain::restoreFocus()
{
    // The list is emptied before any focus is set, so that the next locking starts afresh. A
    // control destroyed in the meantime has become null in its QPointer.
    for (const QPointer<QWidget>& control : std::exchange(focusedControls_, {})) {
        if (control)
            control->setFocus();
    }
}

void TformMain::infoCallback(const be::FullInfo& info)
{
    // Called from the load worker as well as from forms. The wait for the main thread is what
    // allows info to be captured by reference.
    platform::mainThread().synchronize([&] {
        const auto family = static_cast<dal::PrinterModel>(info.model);
        panelMain_->showDocument(info);
        statusFamily_->setText(toUnicodeString(printerFamilyText(family)));
        // With a Px3100 this item is hidden and the identity controls are off; any other model
        // number, even an unknown one, has both.
        menu_->item("Odoslaniespravy1")->setVisible(family != dal::PrinterModel::Px3100);
        forms_->formConfig.enableIdentityControls(family != dal::PrinterModel::Px3100);
        refreshConnectionLabels();
    });
}

/// A save shows the ready state when it begins, since it may have cured an earlier fault; this takes that back.
void TformMain::showPrinterChecked(be::PrinterStatus status)
{
    platform::mainThread().synchronize([&] {
        if (status != be::PrinterStatus::Ready)
            setTrayImage(TrayImage::Attention);
    });
}

void TformMain::refreshConnectionLabels()
{
    // onLoadDone calls this even after a failed start; the panel then keeps what it showed.
    if (model_)
        panelMain_->showConnections(configurationLocator());
}

}  // namespace nolta::qm3100::ui
