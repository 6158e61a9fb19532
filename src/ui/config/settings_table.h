#pragma once

#include <string>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "settings/configuration.h"

// Which control shows which setting. `bind` takes (the control's name, the value), and either reads the value or
// assigns it: loading and storing walk the same table, so they cannot disagree.

namespace nolta::qm3100::ui::settings_table {

/// What precedes the last '*' of the file's name; empty when the name has none.
inline std::string listenerPrefix(std::string_view inputPath)
{
    const std::string name = getFileName(inputPath);
    return contains(name, "*") ? name.substr(0, name.rfind('*')) : "";
}

void intake(Configuration& config, auto bind)
{
    const std::string previousPath = config.paths.inputPath;
    bind("editBillPath", config.paths.inputPath);
    if (config.paths.inputPath != previousPath || contains(previousPath, "*"))
        config.timerListener.prefix = listenerPrefix(config.paths.inputPath);

    bind("editInfoPath", config.paths.infoPath);
    bind("editOutputPath", config.paths.outPath);
    bind("editExtension", config.paths.extension);
    bind("editPTlac", config.timerListener.interval);
    bind("editRepeatTime", config.timerListener.fileDelay);
    bind("editTimeInfo", config.printer.infoTimeout);
    bind("editDelay", config.appDelay);
    bind("swRelease", config.billRelease);
    bind("swDel", config.billDelete);
    bind("swCopy", config.billCopy);
    bind("swRemoveInfo", config.deleteInfo);
    bind("swGetInfo", config.getInfo);
    bind("swGetInfoJson", config.getInfoJson);

    bind("swUseTcp", config.listenerType);
    bind("editTcpServerPort", config.tcpListener.port);
    bind("editTcpMaxTimeout", config.tcpListener.disconnectTime);
    bind("editTcpServerRead", config.tcpListener.readTimeout);
    bind("swFilterTcp", config.tcpListener.filtering);
    bind("swTcpWelcomeMsg", config.tcpWelcomeMsg);
}

void connection(Configuration& config, auto bind)
{
    SerialSettings& serial = config.serial;
    bind("comboComPort", serial.comPort);
    bind("comboBaud", serial.baud);
    bind("editComWConst", serial.comWriteConst);
    bind("editComWMult", serial.comWriteMult);
    bind("editComRConst", serial.comReadConst);
    bind("editComRMult", serial.comReadMult);
    bind("editComRInter", serial.comReadInter);
    bind("swUsb", serial.comUsb);

    bool dtr = serial.handshake == Handshake::DtrDsr;
    bool rts = serial.handshake == Handshake::RtsCts;
    bind("swDtr", dtr);
    bind("swRts", rts);
    serial.handshake = dtr ? Handshake::DtrDsr : rts ? Handshake::RtsCts : Handshake::None;

    bind("editMsgId", config.messages.idMessage);
    bind("editAppId", config.messages.idApp);
    bind("editEsci", config.infoEsci);

    bind("editTcpIp", config.tcp.tcpHost);
    bind("editTcpPort", config.tcp.tcpPort);
    bind("editTcpConTime", config.tcp.tcpConTime);
    bind("editTcpReadTime", config.tcp.tcpReadTime);
}

void ekasa(EetSettings& eet, auto bind)
{
    int timeout = eet.responseTimeout();
    bind("editHttpResTime", timeout);
    eet.setResponseTimeout(timeout);

    bind("swOfflineMsgs", eet.offlineMessage);
    bind("swException", eet.exception);
    bind("swEkasaTest", eet.test);
    bind("editCertPass", eet.password);
}

void email(EmailSettings& settings, auto bind)
{
    bind("editMailHost", settings.host);
    bind("editMailPort", settings.port);
    bind("editMailUser", settings.user);
    bind("editMailPass", settings.pass);
    bind("editMailTime", settings.timeout);
    bind("editMailFrom", settings.fromAddress);
    bind("swUseExtern", settings.externClient);
    bind("swUseSSL", settings.SSL);
    bind("swUseAuth", settings.auth);
    bind("ComboBoxSslType", settings.sslType);
    bind("ComboBoxAuthType", settings.authType);
}

void printFormat(Configuration& config, auto bind)
{
    bind("editOutWidth", config.outWidth);
    bind("editSumaStr", config.sumStr);
    bind("editSumOutWidth", config.sumOutWidth);
    bind("swEpson", config.printer.epson);
    bind("swQrGraphic", config.printer.qrGraphic);
    bind("swStoreXml", config.storeXml);

    bind("memoCustomHeader", config.header);
    bind("memoCustomFooter", config.footer);
    bind("editInitSeq", config.printer.sequences.init);
    bind("editNormalFont", config.printer.sequences.normalFont);
    bind("editHighFont", config.printer.sequences.highFont);
    bind("editBoldFont", config.printer.sequences.boldFont);
    bind("editOpenDrw", config.printer.sequences.drawer);
    bind("editCut", config.printer.sequences.cut);

    for (std::size_t i = 0; i < config.tender.size(); ++i)
        bind("editPlat" + std::to_string(i + 1), config.tender[i]);
    bind("roundTendre", config.roundTendreIdx);
    bind("swRoundBoth", config.roundBoth);
    bind("swCalcCash", config.calcCash);
    bind("roundDatePicker", config.roundDate);
    bind("dphDatePicker", config.dph_2025);
    bind("swRound", config.roundUse);
}

void expert(Configuration& config, auto bind)
{
    bind("swAccessControl", config.accessControl);
    bind("swDeleteControl", config.deleteControl);
    bind("swBillCopy", config.billPrinterCopy);
    bind("swDebug", config.debug);
    bind("swShowMsg", config.showErrors);
    bind("swCalcSum", config.calcSum);
    bind("swDeas", config.deas);
    bind("swReleaseSocket", config.printer.releaseSocket);
    bind("swDefFormat", config.fixedFormatting);
    bind("swCanClose", config.printer.canCloseMessage);
    bind("swDelEscI", config.delESCI);
    bind("swSkuba", config.useSkuba);
    bind("swCurrencies", config.current);
    bind("swPrintZeroLines", config.printZeroLines);
    bind("swSendDC1", config.sendDC1);
    bind("comboDrawer", config.printer.drawerType);
    bind("rgroupPriority", config.appPriority);
    bind("CB_PdmJc", config.pricePrecision);
    bind("CB_PdmCount", config.quantityPrecision);
}

void forEach(Configuration& config, auto bind)
{
    intake(config, bind);
    connection(config, bind);
    ekasa(config.eet, bind);
    email(config.email, bind);
    printFormat(config, bind);
    expert(config, bind);
}

}  // namespace nolta::qm3100::ui::settings_table
