#pragma once

#include "ui/config/config_page.h"

namespace nolta::qm3100::ui {

/// How the printer is reached, with a test for each way; and the window message of the POS.
class ConnectionPage : public ConfigPage {
public:
    using TitleHandler = std::function<void(const std::string&)>;

    ConnectionPage(PageContext& context, TitleHandler titleChanged);

    void load(const Configuration& config) override;
    void store(Configuration& config) const override;
    void entered() override;

private:
    void addConnectionSwitch();
    void addSerialCard(Card& card);
    void addSerialTimeouts(Section& section);
    void addMoxaCard(Card& card);
    void addMessageCard(Card& card);
    void addTcpCard(Card& card);

    void showConnectionState();
    void swConnectedClick();
    void swRtsClick(const ToggleSwitch* clicked);
    void comboComPortEnter();
    void btnDefaultClick();
    void btnRegisterMsgClick();

    /// Tries the connection of that type as it stands on screen.
    void testConnection(QPushButton& button, PrinterType type);

    const TitleHandler titleChanged_;
    PrinterType connectionType_ = PrinterType::None;

    QFrame* const panelSwConnected_ = named<QFrame>("panelSwConnected");
    QLabel* const connectionName_ = new QLabel;
    ToggleSwitch* const swConnected_ = new ToggleSwitch("swConnected");
    ValueList* const comboComPort_ = new ValueList("comboComPort");
    ValueList* const comboBaud_ = new ValueList("comboBaud", {"57600", "115200", "230400"});
    ToggleSwitch* const swDtr_ = new ToggleSwitch("swDtr");
    ToggleSwitch* const swRts_ = new ToggleSwitch("swRts");
    ToggleSwitch* const swUsb_ = new ToggleSwitch("swUsb");
    std::vector<QLineEdit*> serialTimeouts_;
    QLineEdit* const editMsgId_ = makeEdit("editMsgId");
    QLineEdit* const editAppId_ = makeEdit("editAppId");
    QPushButton* btnTestSerial_ = nullptr;
    QPushButton* btnTestTcp_ = nullptr;
    QPushButton* btnMoxaTest_ = nullptr;
    QPushButton* btnRegisterMsg_ = nullptr;
};

}  // namespace nolta::qm3100::ui
