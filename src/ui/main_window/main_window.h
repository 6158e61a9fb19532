#pragma once

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/lang.h"
#include "foundation/user_interface.h"
#include "ui/common/icons.h"
#include "ui/common/worker.h"

class QLabel;
class QPushButton;
class QSystemTrayIcon;

namespace nolta::qm3100::be {
struct FullInfo;
enum class PrinterStatus;
}  // namespace nolta::qm3100::be
namespace nolta::qm3100::bll {
class NoltaModel;
}

namespace nolta::qm3100::ui {

class FiguresPanel;
class Form;
class SingleInstance;
class StatePanel;
class TrayMenu;
class WelcomePanel;
struct Forms;
enum class CashOperation;

/// The main window, which lives in the tray. It owns the model and every other window, and is the model's way to
/// the operator. Showing it starts the model; closing it ends the event loop.
class TformMain final : public QMainWindow, public UserInterface {
public:
    explicit TformMain(SingleInstance& instance);
    ~TformMain() override;

    /// Ends the event loop, and keeps the commands that it leaves from starting anything new.
    void beginClosing();

    /// A request to end from outside, for which nobody need be at the till. What is under way is finished, but no box
    /// waits for anyone: a notice is only logged, and a question, whose No could not be undone, ends the program at
    /// once and is asked again at the next start, as after a kill.
    void endOnRequest();

    /// Lets the work in progress finish and destroys the model. For after the event loop, when no command is left on
    /// the stack that could still use it.
    void releaseModel();

    void translateCaptions();

    // Any thread, which waits for the main thread: user_interface.cpp.
    void asyncNotify(const std::string& text) override;
    void notify(const std::string& text) override;
    bool ask(const std::string& question) override;
    bool askCautiously(const std::string& question) override;
    void error(const FmException& error) override;
    bool start() override;
    void end() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // What is on view: main_window.cpp.
    QWidget* makeWorkPanel();
    void makeStatusBar();
    void makeTrayIcon();
    void showWelcome(bool welcome);
    void setTrayImage(TrayImage image);
    void showBalloon(const QString& title, const QString& text);
    void enableForms(bool enabled);
    void restoreFocus();
    void infoCallback(const be::FullInfo& info);
    void showPrinterChecked(be::PrinterStatus status);
    void refreshConnectionLabels();

    // lifecycle.cpp
    void beginLoad();
    void load();
    void adoptModel(std::unique_ptr<bll::NoltaModel> model);
    void updateLoadCaption(const std::string& caption);
    void onLoadDone();
    void appEventsMinimize();
    void trayIconDblClick();
    void showWithoutTray();
    void FormHide();
    void offerWebInfo();
    void ActionCloseExecute();

    // user_interface.cpp
    void showNotice(const QString& title, const QString& text);
    bool askOperator(const std::function<bool()>& question);
    void whenRecordSettled(std::function<void()> box);
    void showHeldBoxes();
    /// Any thread: the boxes come from now on as they are raised.
    void releaseHeldBoxes();
    void showError(const FmException& error);
    void askInfoRepeat(const FmException& error);
    [[noreturn]] static void endAtOnce();

    // commands.cpp
    void connectCommands();
    bool refusedWhileSaving();
    void withPrinter(std::function<void(bll::NoltaModel&)> command);
    void openModalForm(Form& form);
    void Konfiguracia1Click();
    void Vklad1Click(CashOperation operation);
    void Odoslaniespravy1Click();
    void mitemPrintOffClick();
    void DSummaryClick();
    void Kopiaposledndoklad1Click();
    void Otvoreniezsuvky1Click();
    /// The operator's own reconnect, which also asks about numbers held for want of a record that tells of them.
    void PripojenidUR21001Click();
    /// The POS's: it never lets held numbers go.
    void connectPrinterForPos();
    void connectPrinter(bool byOperator);
    void showPrinterConnected();

    // diagnostics.cpp
    void CHDUInfo1Click();
    void showChduInfo();
    void correctErrorReceipt();
    void printerStatusClick();

    // pos_commands.cpp
    bool appEventsMessage(std::uint32_t wParam);
    void sendOfflineDocuments();

    SingleInstance& instance_;
    const std::shared_ptr<Lang::Observer> languageObserver_;
    const std::unique_ptr<Forms> forms_;

    TrayMenu* menu_;
    WelcomePanel* panelWelcome_;
    StatePanel* panelTop_;
    FiguresPanel* panelMain_;
    QPushButton* menuButton_;
    QPushButton* minimizeButton_;
    QPushButton* closeButton_;
    QLabel* statusFamily_;
    QLabel* statusNotice_;
    QSystemTrayIcon* trayIcon_;

    TrayImage trayImage_ = TrayImage::Attention;  ///< Also decides whether bills are taken after start-up.
    bool closing_ = false;
    bool endsOnRequest_ = false;
    int questionsOpen_ = 0;
    std::optional<std::deque<std::function<void()>>> heldBoxes_;  ///< While a start has not settled the record.
    bool isInTray_ = false;  ///< Hidden there, as the operator or the start-up left it.
    int disablings_ = 0;     ///< A progress run may lie within a bill.
    std::vector<QPointer<QWidget>> focusedControls_;

    std::unique_ptr<bll::NoltaModel> model_;  ///< Set and reset on the main thread, while no worker is using it.
    Worker loadThread_;
    Worker offlineSendThread_;
    Worker errorReceiptThread_;
};

}  // namespace nolta::qm3100::ui
