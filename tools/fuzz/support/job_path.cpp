/*
 * Takes one job through reading, settlement, request and printout, and checks that they agree on
 * the amount. processJob() reads the text and branches on its kind: a command only has its
 * arguments parsed, while a location or a receipt gets a request that send() inspects and then
 * marks as unanswered. For a receipt, the amount found in the request becomes the reference for
 * the printed total and for the sale record. Exceptions count as refusals only inside accepts();
 * once a request has been built, they leave run() and are findings.
 */
#include "fuzz/support/job_path.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include <fmt/core.h>

#include "devices/chdu/stored_document.h"
#include "devices/fiscal/document_record.h"
#include "ekasa/model/chdu_document_filter.h"
#include "ekasa/model/location.h"
#include "ekasa/model/receipt_data.h"
#include "ekasa/model/soap_fault.h"
#include "foundation/text.h"
#include "fuzz/support/harness.h"
#include "fuzz/support/scripted_printer.h"
#include "intake/bill_loader.h"
#include "intake/conversion/px2100_receipt_parser.h"
#include "model/documents/cash_rounding.h"
#include "model/documents/preparation.h"
#include "model/documents/printed_text.h"
#include "model/documents/sale_record.h"
#include "model/jobs/command_arguments.h"
#include "model/pos/report_documents.h"
#include "simulators/ekasa/ekasa_request.h"

namespace nolta::fuzz {
namespace {

using namespace qm3100;

constexpr std::uint32_t kReceiptNumber = 42;
constexpr int kNoAnswer = 200;

/// A job can print any text that it knows, so the total line gets a label that it does not.
constexpr std::string_view kTotalLabel = "\x15TOTAL\x15";

dal::Px2100ReceiptParser makeParser()
{
    // This is a copy, so the label reaches this parser only and the process's own settings stay as
    // they are.
    Configuration config = configurationLocator();
    config.sumStr = kTotalLabel;
    dal::Px2100ReceiptParser parser;
    parser.applyConfiguration(config);
    return parser;
}

// The results are dropped, since the point is that the calls end well for any text. Only the two
// inside accepts() may refuse it; an exception from another call here is a finding.
void readCommand(const be::Receipt& job)
{
    const std::string& code = job.sequence.code();
    bll::commandIdentifier(job.text, code);
    bll::rawBlock(job.text);
    bll::vatRateArguments(job.text);
    accepts([&] { bll::reportInterval(job.text, code); });
    accepts([&] { EKasa::ChduDocumentFilter::Bound::fromKeyedText(job.text, code); });
    std::ignore = makeParser().decodeCaretCodes(ansiToCp852(bll::commandBody(job.text, code)));
}

/// Checks the request as the server does, and leaves the document offline, to be read back from the CHDU.
sim::EkasaRequest send(be::Receipt& document)
{
    const std::string xml = document.request->toString();
    sim::EkasaRequest received = sim::inspectEkasaRequest(xml);
    require(received.errorCode == 0, "a request is well-formed and rightly signed: " + received.errorText);
    require(dal::extractReceipt(xml, "stamp").request != nullptr, "a stored request can be read back");

    // The response has to be in place before the record is made, because the summary must be
    // buildable for a document whose request got no answer.
    document.response = EKasa::Envelope::create(document.request->kind());
    document.response->loadResponse(EKasa::soapFaultText(kNoAnswer, ""));
    bll::buildSummaryJson(dal::recordOfReceipt(document));
    return received;
}

void processLocation(be::Receipt& document, const CashRegister& shop)
{
    // A job without a complete location counts as refused. Past this point nothing is caught, so a
    // complete location must always give a request.
    if (!document.location || !document.location->isComplete())
        return;
    document.request = shop.client.buildLocationRequest(*document.location, shop.keyStore);
    send(document);
}

// Compares the text between the label and the next " EUR" with the registered amount, then calls
// itself on the rest, so a printout with several totals has each of them checked. If the label is
// followed by "  1.02 EUR", the text compared is "1.02".
void requireTotal(std::string_view paper, const std::string& registered)
{
    const std::size_t label = paper.find(kTotalLabel);
    if (label == std::string_view::npos)  // A total record without its CR LF is printed as plain text.
        return;
    paper.remove_prefix(label + kTotalLabel.size());
    const std::string_view printed = trimWhitespace(paper.substr(0, paper.find(" EUR")));
    // The comparison is of texts, so a printed minus zero needs its own exception to match a
    // registered "0.00".
    require(printed == registered || (printed == "-0.00" && registered == "0.00"),
            fmt::format("the printed total {} is the registered {}", printed, registered));
    requireTotal(paper, registered);
}

void processReceipt(be::Receipt& receipt, const CashRegister& shop)
{
    const Configuration& config = configurationLocator();
    const dal::Px2100ReceiptParser parser = makeParser();
    // A void document is registered at the sum of its items, and the other kinds have none.
    const bool keepsItsAmount = !config.printer.test || EKasa::listsItems(receipt.receiptData->receiptType());
    dal::Tenders tenders;
    // Printability is settled before the request is built, so a job that cannot be printed is
    // refused while nothing has been signed for it.
    const bool accepted = accepts([&] {
        tenders = bll::settleReceipt(receipt, config);
        bll::stampReceipt(receipt, kReceiptNumber, shop.client.requireIdentity().hasIcDph(), config);
        bll::requirePrintable(receipt, tenders, parser);
        receipt.request = shop.client.buildReceiptRequest(*receipt.receiptData, shop.keyStore);
    });
    if (!accepted)
        return;

    const std::string registered = send(receipt).data.at("Amount");
    // A receipt whose own text holds the label could pass for a total line, so it is left out of
    // this check.
    if (keepsItsAmount && !contains(receipt.text, kTotalLabel))
        requireTotal(bll::convertReceipt(receipt, tenders, parser).text, registered);

    // The eKasa block is made after send() has set the response, and the receipt is then converted
    // again with the block in it.
    receipt.ekasaText = bll::ekasaBlock(receipt, shop.issued.cashRegisterCode, ScriptedPrinter());
    const dal::Printout printout = bll::convertReceipt(receipt, tenders, parser);
    // Going through cents gives the recorded amount the same text form as the registered one.
    const std::string recorded =
        bll::centsText(bll::toCents(bll::buildSaleRecord(receipt, printout.tenderAmounts).amount));
    require(recorded == registered, fmt::format("the recorded amount {} is the registered {}", recorded, registered));
}

}  // namespace

void processJob(std::string_view job, bool vatPayer)
{
    std::unique_ptr<be::Receipt> document;
    if (!accepts([&] { document = dal::BufferBillLoader(std::string(job)).readReceipts(true); }))
        return;
    switch (document->kind()) {
    case be::JobKind::Command:
        return readCommand(*document);
    case be::JobKind::Location:
        return processLocation(*document, cashRegister(vatPayer));
    case be::JobKind::Document:
        return processReceipt(*document, cashRegister(vatPayer));
    }
}

}  // namespace nolta::fuzz
