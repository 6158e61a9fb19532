/*
 * Writes the report line by line through a callback and keeps none of it. The printer model
 * selects one of two layouts: a PX2100 gets its CHDU, certificate, VAT rates and settings, any
 * other model its firmware, the settings and a log fetched from the printer. Both share
 * writeSettings, which reads the configuration alone. Literals with Slovak letters need the
 * _cp1250 suffix to match the code page that LineWriter expects; plain ASCII ones are the same in
 * both encodings.
 */
#include "ui/forms/info_text.h"

#include <fmt/format.h>

#include "ekasa/client/crypto/pkcs12.h"
#include "ekasa/model/software_id.h"
#include "foundation/constants.h"
#include "foundation/date_time.h"
#include "foundation/escape_codes.h"
#include "foundation/paths.h"
#include "model/nolta_model.h"

namespace nolta::qm3100::ui {
namespace {

using dal::PrinterModel;

// The accepted types come from a constant and are written before the model is asked for anything,
// so they appear even if the connected CHDU gives no answer.
void writeChdu(bll::NoltaModel& model, const LineWriter& add)
{
    add("\r\n[ Podporované CHDU ]"_cp1250);
    for (const auto& [name, version] : EKasa::kAcceptedChdu)
        add(fmt::format("{}   {}", name, version));
    add("Verzia pripojeného CHDU:  "_cp1250 + model.chduInfoText());
    add("CHDU SN:  " + model.chduSerialNumber());
    add("Verzia uProc:  " + model.getChduInfo().processorVersion);
}

std::string firmwareLine(bll::NoltaModel& model)
{
    std::string version = model.printerVersionText();
    // A PX3100 version gets a point after its first character, so 105 reads 1.05. The test for an
    // empty text is needed because insert at position 1 would throw on it.
    if (model.printerModel() == PrinterModel::Px3100)
        version = "PX3100 ver. " + (version.empty() ? version : version.insert(1, "."));
    return "Verzia Firmware: " + version;
}

// The cases exclude one another from the top: no key store, no longer valid, then valid with or
// without a warning. A null pointer is an expected input and means that no certificate was loaded.
void writeCertificate(const OpenSSL::Pkcs12* keyStore, const LineWriter& add)
{
    if (!keyStore)
        return add("Platnosť certifikátu: (nenačítaný)"_cp1250);
    if (!keyStore->isValid())
        return add("Platnosť certifikátu skončila: "_cp1250 + dateTimeText(keyStore->notAfter()));
    if (keyStore->expiryState() == OpenSSL::ExpiryState::Expiring) {
        add("!!! POZOR !!!");
        add("Platnosť certifikátu sa blíži ku koncu.\r\n"_cp1250);
    }
    // The cast cuts off a fraction of a day, so 12.9 days would read 12.
    add("Platnosť certifikátu: "_cp1250 + std::to_string(static_cast<int>(keyStore->daysLeft())) + " dní"_cp1250);
    add("Od: " + dateTimeText(keyStore->notBefore()));
    add("Do: " + dateTimeText(keyStore->notAfter()));
}

void writeVatRates(const VatRates& rates, const LineWriter& add)
{
    add("");
    add("[ Nastavenia načítané z RK3100 ]"_cp1250);
    add(fmt::format("DPH: {} ", fmt::join(rates, ",")));
    add("");
}

// Without a printer the listener is not described, whatever its type. The caller writes an empty
// result as well, so the report then has a blank line in this place.
std::string listenerLine(const Configuration& config)
{
    if (config.printerType == PrinterType::None)
        return "";
    if (config.listenerType == ListenerType::Folder)
        return "Súbor <-----> "_cp1250 + (config.useMsg ? "WindowsMessages" : "Timer");
    if (config.listenerType == ListenerType::Tcp)
        return fmt::format("TCP Server: {} : {}", config.tcpListener.host, config.tcpListener.port);
    return "";
}

// Any value other than the two named ones reads NONE. The view points to a literal and stays valid
// after the call.
std::string_view handshakeName(Handshake handshake)
{
    return handshake == Handshake::RtsCts ? "RTS/CTS" : handshake == Handshake::DtrDsr ? "DTR/DSR" : "NONE";
}

std::string printerLine(const Configuration& config)
{
    if (config.printerType == PrinterType::Serial) {
        return fmt::format("RS232: {}, Baud: {}, Handshake: {}", config.serial.comPort, config.serial.baud,
                           handshakeName(config.serial.handshake));
    }
    if (config.printerType == PrinterType::Tcp)
        return fmt::format("TCP/IP: {}, Port: {}", config.tcp.tcpHost, config.tcp.tcpPort);
    return config.printerType == PrinterType::SerialDeviceServer ? "MOXA: IP = DOROBIT" : "";
}

void writeSettings(const Configuration& config, const LineWriter& add)
{
    add("[ Premenné aplikácie RK3100 ]"_cp1250);
    add("Komunikácia Aplikácia <----> RK3100"_cp1250);
    add(listenerLine(config));
    add("");
    add("[ Komunikácia s tlačiarňou ]"_cp1250);
    add(printerLine(config));
    add("");
    add("[ Umiestnenie súborov ]"_cp1250);
    add("Adresár aplikácie: "_cp1250 + getExeDirectory());
    add("Vstupný súbor: "_cp1250 + config.paths.inputPath);
    add("Info adresár:  "_cp1250 + config.paths.infoPath);
    add("Ladiaci súbor: "_cp1250 + config.paths.debugPath);
    add("Chybový súbor: "_cp1250 + config.paths.errPath);
}

void writePx2100(bll::NoltaModel& model, const LineWriter& add)
{
    writeChdu(model, add);
    add("");
    add("[ Certifikát ]"_cp1250);
    // The raw pointer is used within this one expression, so the object that loadCertificate
    // returns still exists while the certificate is written. Storing the pointer first could leave
    // it dangling.
    writeCertificate(model.loadCertificate().get(), add);
    writeVatRates(model.getVatRates(), add);
    writeSettings(configurationLocator(), add);
}

void writeOtherPrinter(bll::NoltaModel& model, const LineWriter& add)
{
    add(firmwareLine(model));
    add("[ Certifikát ]"_cp1250);
    writeSettings(configurationLocator(), add);
    add("\r\n------------------------- [ L O G    P X 3 1 0 0 ] -------------------------\r\n");
    // Asked for last, so that a failure here costs the log but none of the settings above it.
    add(model.queryFiscal(kEscg + kEsce));
}

}  // namespace

// The program's version comes first in every case. The null test must precede the question for the
// printer model, which dereferences the pointer.
void writeInfoText(bll::NoltaModel* model, const LineWriter& add)
{
    add(fmt::format("NOLTA TECHNOLOGY    RK3100    {} ", kProgramVersion));
    if (!model)
        add("Aplikácia nie je inicializovaná"_cp1250);
    else if (model->printerModel() == PrinterModel::Px2100)
        writePx2100(*model, add);
    else
        writeOtherPrinter(*model, add);
}

}  // namespace nolta::qm3100::ui
