#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "devices/chdu/handler.h"
#include "devices/fiscal/fiscal_2100.h"
#include "devices/fiscal/status_frame.h"
#include "ekasa/model/receipt_data.h"
#include "foundation/escape_codes.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/user_interface.h"
#include "intake/bill_loader.h"
#include "model/jobs/command_arguments.h"
#include "model/nolta_model.h"
#include "model/pos/answers.h"
#include "model/pos/report_documents.h"
#include "model/printer_use.h"
#include "output/status_files.h"
#include "storage/summary_service.h"

namespace nolta::qm3100::bll {
namespace {

namespace Streams = dal::Streams;
using Bound = EKasa::ChduDocumentFilter::Bound;
using dal::ClosureKind;

const std::string kChduInfoQuery = kEscBang + 's';
const std::string kSummaryQuery = kEscBang + 'I';

bool asksForLastDocument(const dal::JobSequence& command)
{
    return command.code() == kEscI || command.code() == kSummaryQuery;
}

/// A POS that hands over files cannot be answered in any other way.
void writeAnswerFile(const dal::JobSequence& command, std::string_view answer)
{
    if (command.code() == kChduInfoQuery)
        Streams::writeStatusFile(Streams::kChduInfoFile, answer);
    else if (command.code() == kEscDc1)
        Streams::writeStatusFile(Streams::kStatusFile, answer);
}

Bound documentNamedIn(const be::Receipt& job)
{
    return Bound::fromKeyedText(job.text, job.sequence.code());
}

/// The POS's identifier of a kept document's sale; empty when its job cannot be read.
std::string transactionOf(const KeptDocument& kept)
{
    try {
        const std::unique_ptr<be::Receipt> receipt = dal::BufferBillLoader(kept.job).readReceipts(true);
        return receipt && receipt->receiptData ? utf8ToCp1250(receipt->receiptData->extraText()) : "";
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

/// Returns the data of the answer, if the command has one.
std::string NoltaModel::processCommandBill(const be::Receipt& job)
{
    const bool isPx3100 = printerModel() == dal::PrinterModel::Px3100;
    if (!isPx3100) {
        refuseInTestMode(job);
        sendCommandsInFront(job);
    }
    if (job.sequence.code() == kEscPlus)
        return changeSetting(job);

    // A PX3100 knows nothing of a document that failed before it got there, and would tell of the one before.
    const bool knowsBetter = lastDocumentFailed_ && asksForLastDocument(job.sequence);
    if (isPx3100 && !knowsBetter)
        return forwardCommand(job);
    return carryOutCommand(job);
}

void NoltaModel::refuseInTestMode(const be::Receipt& job) const
{
    if (config_.printer.test && job.sequence.isTextPrintout() && !job.sequence.isRawBlock())
        throw FmException(errc::kTestModeForbids, "Tento typ bločku nie je možne tlačit v TEST móde"_cp1250);
}

/// Printer commands in front of the command, such as a reset or a drawer's kick, go to the printer before anything
/// else, as they do ahead of a document, and as a PX3100 is given them with the job.
void NoltaModel::sendCommandsInFront(const be::Receipt& job)
{
    print(parser_.decodeCaretCodes(ansiToCp852(dal::commandsInFront(job.text, job.sequence))));
}

/// Also for a command that has failed: the POS must neither wait for ever nor read the answer to an earlier one.
void NoltaModel::deliverAnswer(Bill& bill)
{
    const dal::JobSequence& command = bill.receipt->sequence;
    const std::string data = bill.answer.empty() ? substituteAnswer(command) : bill.answer;
    bill.errors.attempt([&] { writeAnswerFile(command, data); });

    const std::string shaped = shapedAnswer(command, data);
    if (bill.origin == Bill::Origin::Listener && intake_.listener() && !shaped.empty())
        intake_.listener()->reply(shaped);
}

std::string NoltaModel::forwardCommand(const be::Receipt& job)
{
    if (!asksForLastDocument(job.sequence))
        px3100LastDocument_.reset();  // A closure, for one, may take its place.
    return printer().fiscal().printReceipt(job);
}

/// What a PX3100 would do by itself.
std::string NoltaModel::carryOutCommand(const be::Receipt& job)
{
    const std::string& code = job.sequence.code();
    if (code == kEscI)
        return lastDocumentText_.ends_with(kEtx) ? lastDocumentText_ : lastDocumentText_ + kEtx;
    if (code == kEsci)
        return padRight(config_.infoEsci, job.sequence.replyLength()).substr(0, job.sequence.replyLength());
    if (code == kEscDc1 || code == kEscDc2)
        return dal::statusFrameFor(printer_ ? printer_->status(nullptr) : be::PrinterStatus::NotConfigured);
    if (code.starts_with(kEscBang))
        return handleJsonRequest(job);
    if (code == kEscC) {
        requireRecordedCopy(documentNamedIn(job));
        return verdict(fiscal2100().printDocumentCopy(documentNamedIn(job)));
    }
    if (code == kEscQ) {
        requireRecordedDocument(documentNamedIn(job), "Doklad nemožno prečítať"_cp1250);
        return fiscal2100().readDocument(documentNamedIn(job));
    }
    if (code == kEscq) {
        // A receipt that waits for its CHDU record is the last one, though the CHDU has nothing of it to show yet.
        const std::vector<std::string> unrecorded = keptNumbers(KeptDocument::Awaits::ChduRecord);
        const std::string last = unrecorded.empty() ? chdu().readInfo(true).lastReceipt : unrecorded.back();
        return fiscal2100().readDocument(Bound::fromDateNumber(last));
    }
    if (code == kEscU) {
        requireRecordedDocument(documentNamedIn(job), "Údaje dokladu nemožno poskytnúť"_cp1250);
        return fiscal2100().readDocumentInfo(documentNamedIn(job));
    }
    if (code == kEscg)
        return {kEtx};
    carryOutSilentCommand(job);
    return {};
}

void NoltaModel::carryOutSilentCommand(const be::Receipt& job)
{
    const std::string& code = job.sequence.code();
    switch (code[1]) {
    case 'c':
        return checkPrintedCopy();
    case 'd':
        return printClosure(ClosureKind::Daily, {});
    case 'x':
        return printClosure(ClosureKind::Intermediate, {});
    case 'm':
        return printClosure(ClosureKind::Monthly, {});
    case 'X':
        return printClosure(ClosureKind::Range, reportInterval(job.text, code));
    case 'S':
        return onPrinterRequest(dal::PrinterRequest::SendOfflineDocuments);
    case 'o':
        return printer().openConfiguredDrawer();
    case 'F':
        return print(rawBlock(job.text));
    default:
        return printTextDocument(commandBody(job.text, code));
    }
}

void NoltaModel::printTextDocument(std::string_view text)
{
    print(parser_.decodeCaretCodes(ansiToCp852(text)));
}

std::string NoltaModel::handleJsonRequest(const be::Receipt& job)
{
    const auto figures = [&](ClosureKind kind, auto build) -> std::string {
        const std::string chduId = getChduInfo().serialNumber;
        const std::string identifier = commandIdentifier(job.text, job.sequence.code());
        return chduId.empty() ? "" : build(summaryService().readSaleSummary(chduId, kind, {identifier, identifier}));
    };
    // A registered document is not shown without its UID, which is written first if it waits.
    const auto document = [&](ClosureKind kind) {
        requireBookedDocument(commandIdentifier(job.text, job.sequence.code()),
                              kind == ClosureKind::DocumentByTransaction, "Údaje dokladu nemožno poskytnúť"_cp1250);
        writeKeptIdentifiers(dal::SummaryService::Patience::None);
        return figures(kind, [this](const dal::ClosureFigures& found) {
            requireWrittenIdentifier(found.uniqueNumber);
            return buildBillReportJson(found);
        });
    };
    switch (job.sequence.code().back()) {
    case 's':
        return chduInfoJson();
    case 'p':
        return realTimeStatusJson();
    case 'I':
        return buildSummaryJson(lastDocument_);
    case 'R':
        // Figures short of a sale that stands would tell the POS less than the closure will. A POS that asks is not
        // kept waiting for another program's lock.
        requireStandingSales("Údaje dňa nemožno poskytnúť"_cp1250, dal::SummaryService::Patience::None);
        return figures(ClosureKind::Intermediate, buildDailyReportJson);
    case 'r':
        return document(ClosureKind::DocumentByNumber);
    case 'n':
        return document(ClosureKind::DocumentByTransaction);
    case 'd':
        return fmt::format("{}\r\n", fmt::join(config_.vatRates, "\r\n"));
    case 'T':
        return config_.printer.test ? "1" : "0";
    default:
        return {};
    }
}

void NoltaModel::requireBookedDocument(std::string_view identifier, bool byTransaction, std::string_view refused)
{
    const auto isNamed = [&](const KeptDocument& kept) {
        return byTransaction ? transactionOf(kept) == identifier : kept.number == identifier;
    };
    std::vector<KeptDocument> named;
    std::ranges::copy_if(pending_.kept(), std::back_inserter(named), isNamed);
    if (named.empty())
        return;
    if (named.back().awaits == KeptDocument::Awaits::ChduRecord)
        throw recordsWaitError(refused, {named.back().number});
    // A POS that asks is not kept waiting for another program's lock.
    if (bookKeptSales(dal::SummaryService::Patience::None) && std::ranges::any_of(pending_.kept(), isNamed))
        throw salesWaitError(refused, {named.back().number});
}

/// The POS hears what is in force, also after the next start: a change is saved before it takes effect, and one that
/// cannot be saved is refused and changes nothing.
std::string NoltaModel::changeSetting(const be::Receipt& job)
{
    const std::optional<bool> testMode = testModeArgument(job.text);
    std::optional<VatRates> rates;
    if (!testMode && contains(job.text, kEscPlusd)) {
        rates = vatRateArguments(job.text);
        if (!rates)
            throw FmException(errc::kInvalidData, "Neplatné sadzby DPH"_cp1250);
    }
    if (!testMode && !rates)
        return printerModel() == dal::PrinterModel::Px3100 ? forwardCommand(job) : verdict(false);
    if (const std::string refusal = config_.changeRefusal(); !refusal.empty())
        throw FmException(errc::kUnexpected, refusal);
    if (testMode)
        requirePrinter();  // A notice that waits for the operator is no answer for a POS.
    Configuration changed = config_;
    if (testMode)
        changed.printer.test = *testMode;
    else
        changed.vatRates = keptVatRates(*rates);
    if (!changed.save())
        throw FmException(errc::kUnexpected,
                          trim("Nastavenie sa nezmenilo, lebo sa nedalo uložiť. "_cp1250 + config_.saveFailure()));
    try {
        if (testMode)
            setTestMode(*testMode);
        else
            setVatRates(*rates);
    } catch (const std::exception&) {
        std::ignore = config_.save();  // What is in force, as the file held it before.
        throw;
    }
    return verdict(true);
}

}  // namespace nolta::qm3100::bll
