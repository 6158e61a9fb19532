// What a printer or its CHDU says. The first byte chooses the question, and the rest is a `ScriptedLine`'s script.

#include <cstdint>
#include <iterator>
#include <string>

#include "devices/fiscal/fiscal_2100.h"
#include "devices/fiscal/fiscal_3100.h"
#include "fuzz/support/harness.h"
#include "fuzz/support/scripted_printer.h"
#include "intake/bill_loader.h"
#include "model/documents/chdu_records.h"
#include "model/documents/numbering.h"
#include "model/pos/answers.h"
#include "model/pos/report_documents.h"
#include "model/pos/status_documents.h"
#include "platform/calendar.h"

namespace nolta::fuzz {
namespace {

using namespace qm3100;

// In std::tm, months count from 0 and years from 1900, so 2 is March and 125 is 2025.
constexpr std::tm kToday{.tm_mday = 14, .tm_mon = 2, .tm_year = 125};

void report(const dal::PrinterInfo& info)
{
    be::lastDocumentText(info.record);
    bll::buildSummaryJson(info.record);
}

// The info is filled from whatever the script replied, so each conversion has to cope with odd
// values. Only the question about the error receipt may refuse them on its own; another exception
// ends the question in run().
void askChduInfo(dal::IPrinter& printer)
{
    const CHDU::Info info = printer.chdu().readInfo(true);
    info.toText();
    platform::fromLocalTime(info.lastProcessDate);
    bll::buildChduInfoJson(info, {}, configurationLocator());
    accepts([&] { bll::hasNumberedErrorReceipt(info); });
    const std::uint32_t next = bll::nextReceiptNumber(info, kToday);
    require(next > 0 && bll::documentNumber(kToday, next).size() == 11, "a receipt's number has five digits");
}

void askChduState(dal::IPrinter& printer)
{
    bll::buildRealTimeStatusJson(printer.chdu().readIR(), true);
    printer.chdu().readIV();
    printer.chdu().identityChanged();
    printer.chdu().readIF();
}

void askOfflineDocuments(dal::IPrinter& printer)
{
    // Each identifier is text of the device's choosing. It is parsed, signed by the device and
    // sent back to it, and a refusal on the way ends the whole list.
    for (const std::string& identifier : printer.chdu().readXH()) {
        bll::documentNumberOf(identifier);
        printer.chdu().writeXRAppended(identifier, printer.chdu().sign(identifier));
    }
}

void askLastDocument(dal::IPrinter& printer)
{
    dal::Fiscal2100 fiscal(printer);
    fiscal.checkState();
    report(fiscal.printerInfo(true));
}

void askPrintouts(dal::IPrinter& printer)
{
    dal::Fiscal2100 fiscal(printer);
    fiscal.readDocument({.number = 1, .calendar = kToday});
    fiscal.readDocumentInfo({.number = 1, .calendar = kToday});
    fiscal.printLastDocumentCopy();
}

void askPx3100State(dal::IPrinter& printer)
{
    dal::Fiscal3100 fiscal(printer);
    fiscal.checkState();
    fiscal.isTestMode();
    // The commands pass through the same loader as a job does, because shaping the answer needs
    // the job's sequence as well as the reply.
    for (const char* command : {"\033!s", "\033I", "\033\021", "\033+T1"}) {
        const auto job = dal::BufferBillLoader(command).readReceipts(false);
        bll::shapedAnswer(job->sequence, fiscal.printReceipt(*job));
    }
}

void askPx3100Info(dal::IPrinter& printer)
{
    report(dal::Fiscal3100(printer).printerInfo(true));
}

// The order is part of the input format: with seven entries, a first byte of 9 asks question 9 % 7
// = 2, askOfflineDocuments. Adding or moving an entry changes what existing inputs ask.
constexpr void (*kQuestions[])(dal::IPrinter&) = {askChduInfo,  askChduState,   askOfflineDocuments, askLastDocument,
                                                  askPrintouts, askPx3100State, askPx3100Info};

}  // namespace

void run(std::string_view input)
{
    if (input.empty())
        return;
    // Without the cast, a byte of 0x80 or more could be negative as a char and give an index
    // outside the table.
    const auto ask = kQuestions[static_cast<unsigned char>(input.front()) % std::size(kQuestions)];
    ScriptedPrinter printer(input.substr(1));
    // A device that talks nonsense may be refused, so exceptions end here. A broken invariant is
    // not hidden by this, since require() aborts instead of throwing.
    accepts([&] {
        printer.getModel();
        ask(printer);
    });
    // This stands outside accepts(), so it runs after a refusal too, and an exception from it is a
    // finding.
    printer.disconnect();
}

}  // namespace nolta::fuzz
