#include <algorithm>

#include <fmt/core.h>

#include "devices/chdu/handler.h"
#include "devices/fiscal/fiscal_3100.h"
#include "ekasa/client/crypto/pkcs12.h"
#include "ekasa/client/identity.h"
#include "ekasa/model/vat.h"
#include "foundation/constants.h"
#include "foundation/escape_codes.h"
#include "foundation/text.h"
#include "foundation/user_interface.h"
#include "model/nolta_model.h"
#include "model/pos/last_document.h"
#include "model/pos/report_documents.h"
#include "model/pos/status_documents.h"
#include "model/printer_use.h"
#include "output/status_files.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "storage/summary_service.h"

namespace nolta::qm3100::bll {
namespace {

namespace Streams = dal::Streams;
using dal::PrinterModel;

constexpr std::uint16_t kHighestVatRate = 80;

const std::string kNoConnectionChosen =
    "Nemáte vybratý typ komunikácie s tlačiarňou.\r\n            (OFF / ON)   voľba pripojenia neaktívna"_cp1250;

}  // namespace

be::FullInfo NoltaModel::getPrinterInfo(bool force, bool writeFiles)
{
    const PrinterUse use(*this);
    if (!printer_)
        return be::defaultFullInfo();

    // The printer's last document may be the one before the failure, or before a document that the CHDU has not
    // recorded yet, which the POS must not take for its own.
    if (const dal::PrinterInfo info = readPrinterInfo(force);
        !lastDocumentFailed_ && !lastDocumentHeld_ && !lastDocumentUnrecorded_)
        setLastDocument(info);
    lastDocument_.model = static_cast<int>(printerModel());
    if (writeFiles)
        writeInfoFiles();
    return lastDocument_;
}

dal::PrinterInfo NoltaModel::readPrinterInfo(bool force)
{
    px3100LastDocument_.reset();
    dal::PrinterInfo info = printer().printerInfo(force);
    if (!info.ok)
        throw FmException(errc::kStateUnreadable, "Error:getPrinterInfo() - Chyba vyčítania info stavu"_cp1250);
    if (printerModel() == PrinterModel::Px3100 && force)  // Unforced, the printer may not even have been asked.
        px3100LastDocument_ = info.record;
    return info;
}

void NoltaModel::setLastDocument(const dal::PrinterInfo& info)
{
    lastDocumentFailed_ = lastDocumentUnrecorded_ = false;
    lastDocumentHeld_ = false;
    const std::string& number = info.record.billNumber;
    if (info.record.errCode == be::FullInfo::kDocumentStands && isDigits(number) && number != kZeroNumber)
        recordsLast_ = number;
    lastDocument_ = info.record;
    lastDocument_.model = static_cast<int>(printerModel());
    lastDocumentText_ = info.text;  // A PX3100's ends in ETX, as the POS reads it from "info.txt".
}

void NoltaModel::setLastDocumentFailed(short code)
{
    be::FullInfo record = be::defaultFullInfo();
    record.errCode = code;
    std::string text = be::lastDocumentText(record);
    if (printerModel() == PrinterModel::Px3100)
        text += kEtx;  // As the printer ends its own records, which the POS reads alike.
    setLastDocument({.record = record, .text = std::move(text)});
    lastDocumentFailed_ = true;
}

/// No info files are better than those of the document before, which the POS would take for this one's.
void NoltaModel::writeInfoFiles() const
{
    keepLastDocument();
    const std::string& printersJson = lastDocument_.jsonText;
    if (lastDocumentText_.empty() && printersJson.empty())
        return Streams::removeInfoFiles();
    try {
        if (config_.getInfo)
            Streams::writeStatusFile(Streams::kInfoFile, lastDocumentText_);
        if (config_.getInfoJson)
            Streams::writeStatusFile(Streams::kInfoJsonFile,
                                     printersJson.empty() ? buildSummaryJson(lastDocument_) : printersJson);
    } catch (const Streams::Error&) {
        Streams::removeInfoFiles();
        throw;
    }
}

/// Not synced: a kill keeps what the kernel has, and a receipt costs no more waits for the disk.
void NoltaModel::keepLastDocument() const
{
    const std::string path = lastDocumentPath();
    const std::string text = lastDocumentFileText({.record = lastDocument_,
                                                   .text = lastDocumentText_,
                                                   .failed = lastDocumentFailed_,
                                                   .standing = recordsLast_,
                                                   .job = lastDocumentJob_});
    if (const std::error_code reason =
            platform::replaceFile(path, text, platform::Access::OwnerOnly, platform::Durability::Buffered))
        logError(Streams::Error("Záznam posledného dokladu "_cp1250 + path + " sa nepodarilo zapísať: "_cp1250 +
                                platform::unwrittenBecause(reason) + "."));
}

void NoltaModel::restoreLastDocument()
{
    constexpr std::size_t kMostBytes = 64 * 1024;  // Many times a record, so that a larger file is no record of ours.
    const std::string path = lastDocumentPath();
    const platform::OwnFile file = platform::readOwnFile(path, kMostBytes);
    if (file.state == platform::OwnFile::State::Missing) {
        // A first start, where the printer's last document is the record, unless the printer holds documents.
        recordState_ = RecordState::Lost;
        return;
    }
    const bool isOwn = file.state == platform::OwnFile::State::Own;
    const std::optional<LastDocument> last = isOwn ? parseLastDocumentFile(file.content) : std::nullopt;
    if (!last) {
        // Removed, so that the next record is written anew as the program's own, and not through a link.
        const std::error_code removal = platform::removeFile(path);
        logError(Streams::Error(
            "Záznam posledného dokladu "_cp1250 + path +
            (isOwn ? " je poškodený."_cp1250 : " nie je súborom, ktorý by patril len účtu programu."_cp1250) +
            (removal ? " Program ho nevie odstrániť: "_cp1250 + removal.message() + "."
                     : " Program ho odstránil."_cp1250) +
            " Ako sa skončila posledná úloha POS, je preto nejasné."_cp1250));
        // The printer's last document may be a success before a job that failed, which the POS would take for that
        // job's and so never send it again.
        setLastDocumentFailed(errc::kInDoubt);
        lastDocumentHeld_ = true;
        recordState_ = RecordState::Distrusted;
        return UiLocator::get()->notify(
            "Záznam posledného dokladu "_cp1250 + path +
            " je poškodený alebo nie je súborom programu, a tak program nevie, ako sa skončila posledná úloha POS. "
            "POS dostane kód -10001. Skôr, ako predaj pošle znova, skontrolujte, či jeho doklad nestojí "
            "(v eKase a v CHDU)."_cp1250);
    }
    lastDocument_ = last->record;
    lastDocumentText_ = last->text;
    lastDocumentFailed_ = last->failed;
    lastDocumentHeld_ = true;
    // What an older version wrote names the last document that stood only where its job did not fail.
    recordsLast_ = last->standing.value_or(last->failed ? "" : last->record.billNumber);
    recordState_ = last->standing || !last->failed ? RecordState::Known : RecordState::Silent;
    recordsJob_ = last->job;
    recordsJobFailed_ = last->failed;
}

std::string NoltaModel::queryFiscal(std::string_view job)
{
    const PrinterUse use(*this);
    if (!printer_)
        return "Tlačiareň nezdetekovaná, nemožno načítať LOG."_cp1250;
    return forwardCommand(*dal::BufferBillLoader(std::string(job)).readReceipts(false));
}

std::string NoltaModel::printerVersionText()
{
    const PrinterUse use(*this);
    return printer_ ? printer_->fiscal().version() : kNoConnectionChosen;
}

std::string NoltaModel::realTimeStatusJson()
{
    const PrinterUse use(*this);
    if (printerModel() == PrinterModel::Px3100)
        return queryFiscal(kEscBang + 'p' + kEsce);
    return buildRealTimeStatusJson(ipcStatusString(), summaryService().countUnclosedReceipts());
}

std::string NoltaModel::chduInfoJson()
{
    const CHDU::Info info = getChduInfo();
    StoredIdentity stored;
    if (const std::string record = printer_ ? chdu().readUI() : ""; !record.empty()) {
        if (const auto identity = EKasa::loadIdentity(record))
            stored.cashRegisterCode = identity->organizationUnit().cashRegisterCode();
    }
    if (const auto keyStore = info.model.empty() ? nullptr : loadCertificate())
        stored.certificateExpiry = keyStore->notAfter();
    return buildChduInfoJson(info, stored, config_);
}

bool NoltaModel::isTestMode()
{
    if (printerModel() == PrinterModel::Px3100) {
        const PrinterUse use(*this);
        rememberTestMode(fiscal3100().isTestMode());
    }
    return config_.printer.test;
}

void NoltaModel::setTestMode(bool on)
{
    if (printerModel() == PrinterModel::Unknown)
        return UiLocator::get()->notify(kNoConnectionChosen);
    const PrinterUse use(*this);
    if (printerModel() == PrinterModel::Px3100) {
        fiscal3100().setTestMode(on);
        if (fiscal3100().isTestMode() != on)  // Or real sales might be registered as void ones.
            throw FmException(errc::kPrinterNotReady, "Tlačiareň neprepla testovací režim"_cp1250);
    }
    rememberTestMode(on);
}

void NoltaModel::rememberTestMode(bool on)
{
    changeConfiguration([&] { config_.printer.test = on; });
    printer().config().test = on;
}

VatRates NoltaModel::getVatRates()
{
    if (printerModel() != PrinterModel::Px3100)
        return config_.vatRates;
    const PrinterUse use(*this);
    return fiscal3100().readVatRates();
}

std::array<std::uint16_t, 3> NoltaModel::getNewVatRates() const
{
    return printerModel() == PrinterModel::Px3100 ? dal::Fiscal3100::newVatRates() : config_.newVatRates;
}

VatRates NoltaModel::keptVatRates(VatRates rates)
{
    for (std::uint16_t& rate : rates)
        rate = std::min(rate, kHighestVatRate);
    rates[EKasa::kTaxFreeLevel] = 0;  // As it will be after the next start.
    return rates;
}

void NoltaModel::setVatRates(VatRates rates)
{
    for (std::uint16_t& rate : rates)
        rate = std::min(rate, kHighestVatRate);
    if (printerModel() == PrinterModel::Px3100)
        fiscal3100().writeVatRates(rates);
    changeConfiguration([&] { config_.vatRates = keptVatRates(rates); });
}

void NoltaModel::openCashDrawer()
{
    const PrinterUse use(*this);
    if (printer_)
        printer_->openConfiguredDrawer();
}

void NoltaModel::testCashDrawer(int kind)
{
    const PrinterUse use(*this);
    if (printer_)
        printer_->openDrawer(kind);
}

}  // namespace nolta::qm3100::bll
