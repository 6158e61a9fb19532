// A document that the CHDU hands back: it is listed, reported to the POS, and sent again.

#include "devices/chdu/stored_document.h"

#include "devices/fiscal/document_record.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/client/resend.h"
#include "fuzz/support/harness.h"
#include "fuzz/support/scripted_printer.h"
#include "model/documents/outcome_texts.h"
#include "model/documents/printed_text.h"
#include "model/pos/report_documents.h"

namespace nolta::fuzz {
namespace {

using namespace qm3100;

constexpr std::string_view kBillNumber = "25031400042";

void resend(be::Receipt& document)
{
    // The PKP is noted before prepareResend() works on the request, as there would be nothing to
    // compare with afterwards. The request may be refused, but if it is accepted the PKP must not
    // have changed.
    const std::string pkp = document.pkp();
    document.request->setSendingCount(static_cast<unsigned>(document.sendingCount()));
    if (!accepts([&] { EKasa::prepareResend(cashRegister().client, *document.request, cashRegister().keyStore); }))
        return;
    require(document.pkp() == pkp, "a document is sent again with the same PKP");
}

}  // namespace

void run(std::string_view input)
{
    be::Receipt document = dal::extractReceipt(input, kBillNumber);
    // Input without a readable request is no document, and everything below relies on the request
    // being there.
    if (!document.request)
        return;
    // Each '!' turns its side into a bool, so this holds when exactly one of the two is set; both
    // or neither breaks it.
    require(!document.receiptData != !document.location, "a document is either a receipt or a location");

    EKasa::requestCreateDate(*document.request);
    bll::registrationNote(document);
    accepts([&] { bll::buildSummaryJson(dal::recordOfStoredDocument(input, kBillNumber)); });
    accepts([&] { bll::unsentDocumentText(document, cashRegister().issued.cashRegisterCode, ScriptedPrinter()); });
    // This comes last because it changes the request that the calls above read.
    resend(document);
}

}  // namespace nolta::fuzz
