#pragma once

#include <string>

#include "foundation/paths.h"
#include "platform/code_page.h"
#include "settings/configuration.h"

// The keys of "config.ini" that stand for one member each, with their defaults. Loading and saving walk the same
// lists, so they cannot disagree. `section(name)` gives a function that takes (key, member, default).

namespace nolta::config_keys {

void general(auto& config, auto key)
{
    key("accessControl", config.accessControl, true);
    key("appDelay", config.appDelay, 300);
    key("appPriority", config.appPriority, 0);
    key("billCopy", config.billCopy, false);
    key("billDelete", config.billDelete, false);
    key("billPrinterCopy", config.billPrinterCopy, false);
    key("billRelease", config.billRelease, true);
    key("calcCash", config.calcCash, true);
    key("calcSum", config.calcSum, false);
    key("current", config.current, false);
    key("debug", config.debug, true);
    key("delESCI", config.delESCI, false);
    key("deleteControl", config.deleteControl, true);
    key("deleteInfo", config.deleteInfo, true);
    key("dph_2025", config.dph_2025, 45658);  // 1 January 2025.
    key("fileDelay", config.timerListener.fileDelay, 300);
    key("fixedFormatting", config.fixedFormatting, true);
    key("folder", config.folder, false);
    key("getInfo", config.getInfo, true);
    key("getInfoJson", config.getInfoJson, true);
    key("infoEsci", config.infoEsci, "PX210030");
    key("lang", config.lang, "SK");
    key("pricePrecision", config.pricePrecision, 2);
    key("printZeroLines", config.printZeroLines, false);
    key("quantityPrecision", config.quantityPrecision, 3);
    key("roundBoth", config.roundBoth, true);
    key("roundDate", config.roundDate, 0);
    key("roundTendreIdx", config.roundTendreIdx, 0);  // Installed files hold this misspelling.
    key("roundUse", config.roundUse, true);
    key("sendDC1", config.sendDC1, true);
    key("showErrors", config.showErrors, true);
    key("storeSales", config.storeSales, true);
    key("storeXml", config.storeXml, true);
    key("timeSynch", config.timeSynch, false);
    key("useFileLog", config.useFileLog, false);
    key("useMsg", config.useMsg, false);
    key("useSkuba", config.useSkuba, false);
    key("webInfoDate", config.webInfoDate, 0);
    key("webInfoUserDate", config.webInfoUserDate, 0);
}

void printFormat(auto& config, auto key)
{
    key("outWidth", config.outWidth, 40);
    key("sumOutWidth", config.sumOutWidth, 27);
    key("sumStr", config.sumStr, "Suma celkom:");
    const decltype(config.tender) labels = {"Hotovosť:"_cp1250, "Platobná karta:"_cp1250, "Stravné lístky:"_cp1250,
                                            "Šeky:"_cp1250, "Platba faktúr:"_cp1250};
    for (std::size_t i = 0; i < labels.size(); ++i)
        key("tender" + std::to_string(i), config.tender[i], labels[i]);
}

void ekasa(auto& eet, auto key)
{
    key("exception", eet.exception, false);
    key("offlineMessage", eet.offlineMessage, false);
    key("serverPath", eet.serverPath, "https://ekasa.financnasprava.sk/mdu/soap/services/v2");
    key("serverTestPath", eet.serverTestPath, "https://iekasa.financnasprava.sk/mdu/soap/services/v2");
    key("test", eet.test, false);
}

void user(auto& account, auto key, const char* name, const char* passwordHash, bool hasRights)
{
    key("name", account.name, name);
    key("pass", account.pass, passwordHash);
    key("connection", account.connection, hasRights);
    key("dph", account.dph, hasRights);
    key("ekasa", account.ekasa, hasRights);
    key("email", account.email, hasRights);
    key("expert", account.expert, hasRights);
    key("listener", account.listener, hasRights);
    key("px2100", account.px2100, hasRights);
    key("round", account.round, hasRights);
    key("users", account.users, hasRights);
}

void paths(auto& settings, auto key)
{
    key("extension", settings.extension, "err");
    key("infoPath", settings.infoPath, getExeDirectory());
    key("inputPath", settings.inputPath, programFile("blocek.txt"));
    key("outPath", settings.outPath, programFile("zurnal.txt"));
    key("webPath", settings.webPath, "");
}

void externalPrograms(auto& programs, auto key)
{
    for (std::size_t i = 0; i < programs.size(); ++i)
        key(std::to_string(i), programs[i], "");
}

void printer(auto& config, auto key)
{
    key("type", config.printerType, PrinterType::None);
    key("canCloseMessage", config.printer.canCloseMessage, true);
    key("drawerType", config.printer.drawerType, 0);
    key("epson", config.printer.epson, true);
    key("infoTimeout", config.printer.infoTimeout, 7000);
    key("qrGraphic", config.printer.qrGraphic, false);
    key("releaseSocket", config.printer.releaseSocket, true);
    key("test", config.printer.test, false);

    key("baud", config.serial.baud, 115200);
    key("comPort", config.serial.comPort, "COMx");
    key("comReadConst", config.serial.comReadConst, 1000);
    key("comReadInter", config.serial.comReadInter, 1000);
    key("comReadMult", config.serial.comReadMult, 1000);
    key("comUsb", config.serial.comUsb, false);
    key("comWriteConst", config.serial.comWriteConst, 1000);
    key("comWriteMult", config.serial.comWriteMult, 1000);

    key("tcpConTime", config.tcp.tcpConTime, 5000);
    key("tcpHost", config.tcp.tcpHost, "127.0.0.1");
    key("tcpPort", config.tcp.tcpPort, 20543);
    key("tcpReadTime", config.tcp.tcpReadTime, 5000);
}

void sequences(auto& settings, auto key)
{
    key("boldFont", settings.boldFont, "0x1B,0x21,0x08");
    key("cut", settings.cut, "0x1D,0x56,0x42,0x00");
    key("drawer", settings.drawer, "0x1B,0x70,0x30,0x14,0x96");
    key("highFont", settings.highFont, "0x1B,0x21,0x31");
    key("init", settings.init, "0x1B,0x74,0x12,0x0D");
    key("normalFont", settings.normalFont, "0x1B,0x21,0x00");
}

void listener(auto& config, auto key)
{
    key("type", config.listenerType, ListenerType::Folder);
    key("deas", config.deas, false);
    key("interval", config.timerListener.interval, 400);
    key("prefix", config.timerListener.prefix, "");
    key("tcpDisconnectTime", config.tcpListener.disconnectTime, 7000);
    key("tcpFiltering", config.tcpListener.filtering, false);
    key("tcpPort", config.tcpListener.port, 12000);
    key("tcpReadTimeout", config.tcpListener.readTimeout, 5000);
    key("tcpWelcomeMsg", config.tcpWelcomeMsg, true);
}

void messages(auto& settings, auto key)
{
    key("idApp", settings.idApp, "PX3100W");
    key("idMessage", settings.idMessage, "RK3100W");
    key("use", settings.use, false);
}

void email(auto& settings, auto key)
{
    key("SSL", settings.SSL, false);
    key("auth", settings.auth, false);
    key("authType", settings.authType, 0);
    key("externClient", settings.externClient, false);
    key("fromAddress", settings.fromAddress, "eKASA PX3100WIN");
    key("host", settings.host, "");
    key("port", settings.port, 587);
    key("sslType", settings.sslType, 0);
    key("timeout", settings.timeout, 5000);
    key("user", settings.user, "");
}

void vatRates(auto& config, auto key)
{
    const decltype(config.vatRates) rates = {23, 19, 5, 0, 20, 10, 0};
    for (std::size_t i = 0; i < config.vatRates.size(); ++i)
        key("DPH" + std::to_string(i + 1), config.vatRates[i], rates[i]);
    for (std::size_t i = 0; i < config.newVatRates.size(); ++i)
        key("DPH_NEW" + std::to_string(i + 1), config.newVatRates[i], rates[i]);
}

void forEach(auto& config, auto section)
{
    general(config, section("GENERAL"));
    printFormat(config, section("DUR2100"));
    ekasa(config.eet, section("EET"));
    user(config.users[0], section("USER0"), "Admin", "Rm3XpT7wQc1NzL5dHs9KvB2yFg8JtA4eWo6UiM0aSn8=", true);
    user(config.users[1], section("USER1"), "Manager", "Pk8Wn2Lq5Hd9Xr3Tz7Mc1Vb4Ys6Jf0Ga2Ne5Ru8Ox3Q=", true);
    user(config.users[2], section("USER2"), "User", "Ez6Ty1Ui4Op7As0Df3Gh6Jk9Lz2Xc5Vb8Nm1Qw4Er7T=", false);
    paths(config.paths, section("PATHS"));
    externalPrograms(config.extProg, section("EXT_PROG"));
    printer(config, section("PRINTER"));
    sequences(config.printer.sequences, section("PRINTER:SEQ"));
    listener(config, section("LISTENER"));
    messages(config.messages, section("MESSAGES"));
    email(config.email, section("EMAIL"));
    vatRates(config, section("CONFIG"));
    section("RDM")("customerReported", config.rdm.customerReported, false);
}

}  // namespace nolta::config_keys
