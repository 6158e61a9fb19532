#include "ui/config/pages/connection_page.h"

#include <algorithm>
#include <array>
#include <optional>

#include "model/nolta_model.h"
#include "platform/serial_port.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"

namespace nolta::qm3100::ui {
namespace {

enum CardIndex { kSerialCard, kMoxaCard, kMessageCard, kTcpCard };
constexpr std::array<std::optional<PrinterType>, 4> kTypeOfCard = {PrinterType::Serial, PrinterType::SerialDeviceServer,
                                                                   std::nullopt, PrinterType::Tcp};

void showStatus(be::PrinterStatus status)
{
    const QString text = toUnicodeString(be::printerStatusText(status));
    status == be::PrinterStatus::Ready ? showInformation(text) : showWarning(text);
}

/// Of the common settings a trial needs only those that bear on the link.
std::unique_ptr<PrinterConfig> trialConfig(Configuration config, PrinterType type)
{
    const PrinterConfig onScreen = std::exchange(config.printer, {});
    config.printer.infoTimeout = onScreen.infoTimeout;
    config.printer.releaseSocket = onScreen.releaseSocket;
    config.printerType = type;
    return config.printerConfig();
}

}  // namespace

ConnectionPage::ConnectionPage(PageContext& context, TitleHandler titleChanged)
    : ConfigPage(context, "cardConnect", "cpanelConnect"), titleChanged_(std::move(titleChanged))
{
    addConnectionSwitch();
    addSerialCard(addCard("cardSerial", "btnSerial"));
    addMoxaCard(addCard("cardMoxa", "btnMoxa"));
    addMessageCard(addCard("cardMessage", "btnMessage"));
    addTcpCard(addCard("cardTest", "btnTcpIp"));
    cardButton(kMoxaCard).hide();
    on(cards_, &QStackedWidget::currentChanged, [this] { showConnectionState(); });
}

void ConnectionPage::addConnectionSwitch()
{
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* row = new QHBoxLayout(panelSwConnected_);
    row->setContentsMargins(14, 10, 14, 10);
    row->addLayout(texts, 1);
    texts->addWidget(asHeading(connectionName_, 1.05));
    texts->addWidget(asHint(makeOptionalLabel("swConnectedHint")));
    row->addWidget(makeLabel({"LabelOff", "OFF"}));
    row->addWidget(swConnected_);
    row->addWidget(makeLabel({"LabelOn", "ON"}));

    panelSwConnected_->setProperty("section", true);
    addAboveCards(panelSwConnected_);
    on(swConnected_, &QAbstractButton::clicked, [this] { swConnectedClick(); });
}

void ConnectionPage::addSerialCard(Card& card)
{
    Section& port = card.addSection(Card::Left, "sectionSerialPort");
    port.add("labelPort", comboComPort_);
    port.add({"labelBaud", "BAUD"}, comboBaud_);
    port.add("labelDtr", swDtr_);
    port.add({"labelRts", "RTS/CTS"}, swRts_);
    port.add("labelUsb", swUsb_);
    btnTestSerial_ = makeButton("btnTestSerial", [this] { testConnection(*btnTestSerial_, PrinterType::Serial); });
    port.addButtons({makeButton("btnDefault", [this] { btnDefaultClick(); }), btnTestSerial_});

    onEnter(*comboComPort_, [this] { comboComPortEnter(); });
    for (ToggleSwitch* toggle : {swDtr_, swRts_, swUsb_})
        on(toggle, &QAbstractButton::clicked, [this, toggle] { swRtsClick(toggle); });
    addSerialTimeouts(card.addSection(Card::Right, "sectionSerialTimeouts"));
}

void ConnectionPage::addSerialTimeouts(Section& section)
{
    serialTimeouts_ = {
        section.add({"labelComWConst", "Time write"}, makeNumberEdit("editComWConst", 2000)),
        section.add({"labelComWMult", "Time write multi"}, makeNumberEdit("editComWMult", 300)),
        section.add({"labelComRConst", "ReadTotal"}, makeNumberEdit("editComRConst", 5000)),
        section.add({"labelComRMult", "ReadMulti"}, makeNumberEdit("editComRMult", 200)),
        section.add({"labelComRInter", "ReadInterval"}, makeNumberEdit("editComRInter", 500)),
    };
}

void ConnectionPage::addMoxaCard(Card& card)
{
    Section& section = card.addSection(Card::Left, "sectionMoxa");
    section.add("editMoxaIp", makeEdit("editMoxaIp"));
    section.add({"labelMoxaPort", "MOXA port"}, makeNumberEdit("editMoxaPort", 1));
    section.add({"labelMoxaIT", "IP timeout [mSec]"}, makeNumberEdit("editMoxaIT", 5000));
    section.add({"labelMoxaWT", "Write timeout [mSec]"}, makeNumberEdit("editMoxaWT", 2000));
    section.add({"labelMoxaRT", "Read timeout [mSec]"}, makeNumberEdit("editMoxaRT", 2000));
    btnMoxaTest_ = makeButton("btnMoxaTest", [this] {
        context_.usePrinter(*btnMoxaTest_, [](bll::NoltaModel& model) { showStatus(model.checkPrinter()); });
    });
    section.addButtons({btnMoxaTest_});
}

void ConnectionPage::addMessageCard(Card& card)
{
    Section& section = card.addSection(Card::Left, "sectionMessage");
    section.add("labelMsgId", editMsgId_);
    section.add("labelAppId", editAppId_);
    hideRow(section.add({"LabelEditEsci", "ID <ESC> i"}, makeEdit("editEsci")));
    btnRegisterMsg_ = makeButton("btnRegisterMsg", [this] { btnRegisterMsgClick(); });
    section.addButtons({btnRegisterMsg_});
}

void ConnectionPage::addTcpCard(Card& card)
{
    Section& address = card.addSection(Card::Left, "sectionTcpPrinter");
    address.add("editTcpIp", makeEdit("editTcpIp"));
    address.add({"labelTcpPort", "Port"}, makeNumberEdit("editTcpPort", 20543));
    btnTestTcp_ = makeButton("btnTestTcp", [this] { testConnection(*btnTestTcp_, PrinterType::Tcp); });
    address.addButtons({btnTestTcp_});

    Section& timeouts = card.addSection(Card::Right, "sectionTcpTimeouts");
    timeouts.add({"labelTcpConTime", "Connect timeout"}, makeNumberEdit("editTcpConTime", 5000));
    timeouts.add({"labelTcpReadTime", "Read timeout"}, makeNumberEdit("editTcpReadTime", 15000));
}

void ConnectionPage::load(const Configuration& config)
{
    connectionType_ = config.printerType;
    comboComPortEnter();
    showConnectionState();
}

void ConnectionPage::store(Configuration& config) const
{
    config.printerType = connectionType_;
}

void ConnectionPage::entered()
{
    const auto card = std::ranges::find(kTypeOfCard, connectionType_);
    cardButton(card != kTypeOfCard.end() ? static_cast<int>(card - kTypeOfCard.begin()) : kSerialCard).setChecked(true);
    showConnectionState();
}

/// The message card has no switch: MESSAGES `use` is set in the file alone.
void ConnectionPage::showConnectionState()
{
    panelSwConnected_->setHidden(currentCard() == kMessageCard);
    setCaption(*connectionName_, {cardButton(currentCard()).objectName(), cardButton(currentCard()).text()});
    swConnected_->setChecked(connectionType_ == kTypeOfCard.at(currentCard()));
}

void ConnectionPage::swConnectedClick()
{
    if (const std::optional<PrinterType> type = kTypeOfCard.at(currentCard()))
        connectionType_ = swConnected_->isChecked() ? *type : PrinterType::None;
}

void ConnectionPage::swRtsClick(const ToggleSwitch* clicked)
{
    if (!clicked->isChecked())
        return;
    for (ToggleSwitch* toggle : {swDtr_, swUsb_, swRts_})
        toggle->setChecked(toggle == clicked);
}

/// An adapter may have been plugged in since the list was filled, or the configured one pulled out.
void ConnectionPage::comboComPortEnter()
{
    QStringList ports;
    for (const std::string& port : platform::listSerialPorts())
        ports << toUnicodeString(port);
    ports << toUnicodeString(configurationLocator().serial.comPort);
    ports.removeDuplicates();
    ports.removeAll(QString());
    comboComPort_->setEntries(ports);
}

void ConnectionPage::btnDefaultClick()
{
    for (QLineEdit* edit : serialTimeouts_)
        edit->setText("1000");
    swRts_->setChecked(true);
    swRtsClick(swRts_);
    comboBaud_->setValue("115200");
}

void ConnectionPage::testConnection(QPushButton& button, PrinterType type)
{
    context_.usePrinter(button, [this, type](bll::NoltaModel& model) {
        showStatus(model.testPrinterConfig(trialConfig(context_.draft(), type).get()));
    });
}

/// A bill in progress may still have to answer on the present channel.
void ConnectionPage::btnRegisterMsgClick()
{
    context_.usePrinter(*btnRegisterMsg_, [this](bll::NoltaModel& model) {
        const unsigned number = model.registerWindowMessage(ansiCString(editMsgId_->text()));
        if (number == 0)
            return showWarning(translated("msgFailedToReg", "Message registration failed"));
        if (titleChanged_)
            titleChanged_(ansiCString(editAppId_->text()));
        showInformation(translated("msgRegWNum", "Message registered with number:") + QString::number(number));
    });
}

}  // namespace nolta::qm3100::ui
