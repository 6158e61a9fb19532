/*
 * Makes closures and range reports, prints them, and has stored documents printed again. Each
 * report request goes through `requestClosure`, which submits a job on a Px3100 and otherwise
 * calls `printClosure` at once. That brings the kept records and the sales up to date before the
 * summary service makes the report, and prints last. The copy functions first look among the kept
 * documents for one that still waits for its CHDU record, since such a document cannot be
 * reprinted. Work on the devices runs under a `PrinterUse`.
 */
#include "devices/chdu/handler.h"
#include "devices/fiscal/fiscal_2100.h"
#include "foundation/escape_codes.h"
#include "foundation/text.h"
#include "intake/conversion/hex_escapes.h"
#include "model/documents/outcome_texts.h"
#include "model/errors.h"
#include "model/jobs/operator_jobs.h"
#include "model/nolta_model.h"
#include "model/printer_use.h"
#include "model/refusals.h"
#include "storage/summary_service.h"

namespace nolta::qm3100::bll {
namespace {

using dal::ClosureKind;

// Both copy errors carry this code, so only the text tells a missing copy from one that is not
// recorded yet.
constexpr short kNoCopy = -1120;

[[noreturn]] void raiseNoCopy()
{
    throw FmException(kNoCopy, "Tlačená kópia dokladu neexistuje v CHDU"_cp1250);
}

/// A document that stands but waits for its CHDU record has no printout yet: the CHDU's would be another's.
[[noreturn]] void raiseUnrecordedCopy(std::string_view number, bool isLast)
{
    throw FmException(kNoCopy, "Kópia sa nedá vytlačiť: "_cp1250 +
                                   (isLast ? "posledný doklad "_cp1250 : std::string("doklad ")) + std::string(number) +
                                   " platí, ale ešte nie je zapísaný v CHDU a nebol vytlačený."_cp1250);
}

bool namesDocument(const EKasa::ChduDocumentFilter::Bound& named, std::string_view number)
{
    // Compares the number together with the year, month and day, and leaves the time of day out.
    // The number alone is not enough: the same number under another date is another document.
    const auto bound = EKasa::ChduDocumentFilter::Bound::fromDateNumber(number);
    return named.number == bound.number && named.calendar.tm_year == bound.calendar.tm_year &&
           named.calendar.tm_mon == bound.calendar.tm_mon && named.calendar.tm_mday == bound.calendar.tm_mday;
}

std::string failedReportText(ClosureKind kind)
{
    switch (kind) {
    case ClosureKind::Daily:
        return "Dennú uzávierku sa nepodarilo vytvoriť."_cp1250;
    case ClosureKind::Monthly:
        return "Mesačnú uzávierku sa nepodarilo vytvoriť."_cp1250;
    case ClosureKind::Intermediate:
        return "Priebežnú uzávierku sa nepodarilo vytvoriť."_cp1250;
    default:
        return "Súhrnný prehľad sa nepodarilo vytvoriť."_cp1250;
    }
}

/// Tells the operator which report failed before the cause, which is often in the database's own words.
FmException reportFailure(ClosureKind kind, const std::exception& cause)
{
    // Keeps the code of the cause, so callers can still act on it, and changes only the text.
    return FmException(toFmException(cause).code(), failedReportText(kind) + "\r\n" + cause.what());
}

}  // namespace

dal::SummaryService& NoltaModel::summaryService(dal::SummaryService::Patience opening)
{
    // Opens the service on first use. `opening` therefore matters only in the call that creates
    // it; later calls get the existing service, whatever they pass.
    if (!sales_) {
        const std::lock_guard lock(deviceLock_);
        sales_ = dal::createSummaryService(opening);
    }
    return *sales_;
}

void NoltaModel::openSummaryService()
{
    const std::lock_guard lock(deviceLock_);
    // Creates the service anew even when one is open, unlike `summaryService`.
    sales_ = dal::createSummaryService();
}

void NoltaModel::printDailyReport()
{
    requestClosure(ClosureKind::Daily, {});
}

void NoltaModel::printIntermediateReport()
{
    requestClosure(ClosureKind::Intermediate, {});
}

void NoltaModel::printMonthlyReport()
{
    requestClosure(ClosureKind::Monthly, {});
}

void NoltaModel::printReport(const be::Interval& interval)
{
    requestClosure(ClosureKind::Range, interval);
}

void NoltaModel::requestClosure(ClosureKind kind, const be::Interval& interval)
{
    // A job that is not accepted is reported as a busy printer.
    if (printerModel() != dal::PrinterModel::Px3100)
        printClosure(kind, interval);
    else if (!submitPrintJob(closureJob(kind, interval)))
        throw printerBusy();
}

void NoltaModel::printClosure(ClosureKind kind, const be::Interval& interval)
{
    // Held to the end, so the checks, the closure and its printout are one operation on the
    // devices. `summaryService` may take the same lock again inside it.
    const PrinterUse use(*this);
    requireReady(printer().fiscal().checkState());  // A day is closed only once, so not before it can be printed.
    writeKeptRecords();  // The printer answers, so a sale that waits only for its CHDU record may get it and count.
    requireStandingSales("Uzávierku nemožno vykonať"_cp1250, dal::SummaryService::Patience::Usual);
    // A day is not closed in silence without a sale that stands.
    const std::vector<std::string> missing =
        kind == ClosureKind::Daily ? pending_.books().unreported : std::vector<std::string>();
    int length = 0;
    try {
        length = summaryService().makeClosureReport(chdu().cachedInfo().serialNumber, kind, interval);
    } catch (const std::exception& error) {
        // Only a failure to make the report gets this text. Errors from the checks above pass
        // unchanged, and printing has its own handling below.
        throw reportFailure(kind, error);
    }
    // A missing CHDU id comes back as a special length, not as an exception, so it needs a test of
    // its own.
    if (length == dal::SummaryService::kNoChduId)
        throw printerNotReady(be::PrinterStatus::InfoReadFailed);
    // Noted before printing, because the day is closed by now even if the printout fails.
    if (kind == ClosureKind::Daily)
        Errors().attempt([this] { noteDailyClosure(); });
    try {
        printSummaryRequest(summaryService().reportText() + (missing.empty() ? "" : missingOnClosureNote(missing)));
    } catch (const FmException& error) {
        // Without the note, a printing error would look as if the day were still open. The other
        // reports go on with the error as it is.
        if (kind == ClosureKind::Daily)
            throw withNote(error, "Denná uzávierka je vykonaná, ale nevytlačila sa."_cp1250);
        throw;
    }
}

void NoltaModel::printSummaryRequest(std::string_view text)
{
    // The text is converted to CP852 before its caret codes are decoded; the other way round, the
    // decoded control bytes would go through the conversion too. The header and footer skip it and
    // have only their hex escapes resolved.
    print(chdu().readUT() + dal::parseHexEscapes(config_.header) + parser_.decodeCaretCodes(ansiToCp852(text)) +
          dal::parseHexEscapes(config_.footer));
}

/// Always as a request's payload: sent raw, an ESC # in the bytes would command the CHDU.
void NoltaModel::print(std::string_view bytes)
{
    // Empty input prints nothing and is no error.
    if (!bytes.empty() && !chdu().writeBT(bytes))
        throw printerNotReady(be::PrinterStatus::PrinterError);
}

void NoltaModel::checkPrintedCopy()
{
    const PrinterUse use(*this);
    // The CHDU's last printout is then the one of the document before, which must not pass for the last one's.
    if (const std::vector<std::string> unrecorded = keptNumbers(KeptDocument::Awaits::ChduRecord); !unrecorded.empty())
        raiseUnrecordedCopy(unrecorded.back(), true);
    if (!printer().fiscal().printLastDocumentCopy())
        raiseNoCopy();
}

void NoltaModel::printParagonCopy(std::string_view documentNumber)
{
    const PrinterUse use(*this);
    if (!printer_)
        throw FmException(errc::kNoPrinter, "Printer not initialized on paragon copy call");
    // The number becomes part of an escape command that '\r' ends, so anything but digits is
    // refused here and reported like a missing copy.
    if (!isDigits(documentNumber))
        raiseNoCopy();
    // Comes before both ways of printing, so that a document still waiting for its record gets the
    // error that says so, not the one for a missing copy.
    requireRecordedCopy(EKasa::ChduDocumentFilter::Bound::fromDateNumber(documentNumber));
    if (printerModel() == dal::PrinterModel::Px3100) {
        // Any answer other than `kAck` counts as a missing copy.
        if (queryFiscal(kEscC + std::string(documentNumber) + '\r' + kEsce) != std::string{kAck})
            raiseNoCopy();
    } else if (!fiscal2100().printDocumentCopy(EKasa::ChduDocumentFilter::Bound::fromDateNumber(documentNumber))) {
        raiseNoCopy();
    }
}

void NoltaModel::requireRecordedCopy(const EKasa::ChduDocumentFilter::Bound& named) const
{
    const std::vector<std::string> unrecorded = keptNumbers(KeptDocument::Awaits::ChduRecord);
    for (const std::string& number : unrecorded) {
        // Only the newest waiting document is called the last one. With 7, 8 and 9 waiting, a
        // request for 9 says "posledný doklad", one for 8 just "doklad".
        if (namesDocument(named, number))
            raiseUnrecordedCopy(number, number == unrecorded.back());
    }
}

void NoltaModel::requireRecordedDocument(const EKasa::ChduDocumentFilter::Bound& named, std::string_view refused) const
{
    for (const std::string& number : keptNumbers(KeptDocument::Awaits::ChduRecord)) {
        // The error names this one document, not all that wait, and opens with the caller's own
        // text.
        if (namesDocument(named, number))
            throw recordsWaitError(refused, {number});
    }
}

}  // namespace nolta::qm3100::bll
