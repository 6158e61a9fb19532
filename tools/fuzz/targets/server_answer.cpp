// What the eKasa server, or anything in its place, answers to a request.

#include <string>

#include "devices/chdu/stored_document.h"
#include "devices/fiscal/document_record.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/model/receipt_data.h"
#include "ekasa/model/soap_fault.h"
#include "fuzz/support/harness.h"
#include "fuzz/support/scripted_printer.h"
#include "intake/bill_loader.h"
#include "model/documents/chdu_records.h"
#include "model/documents/outcome_texts.h"
#include "model/documents/printed_text.h"
#include "model/documents/sale_record.h"
#include "simulators/ekasa/xml_document.h"

namespace nolta::fuzz {
namespace {

using namespace qm3100;
using EKasa::RegistrationResult;

constexpr int kBadGateway = 502;

// The job is a constant, so nothing is caught here: a refusal of it would be a finding. The
// request is built straight from the receipt data, without the settling and stamping of a job's
// full path.
be::Receipt sentReceipt()
{
    const dal::BufferBillLoader job("\033b^DTea^k^Q1^k\0331NNN 1.00\r\n\033k 1.00\r\n\033e");
    be::Receipt receipt = std::move(*job.readReceipts(true));
    receipt.request = cashRegister().client.buildReceiptRequest(*receipt.receiptData, cashRegister().keyStore);
    return receipt;
}

void checkErrorPage(std::string_view page)
{
    // The page goes into the fault's text, so whatever bytes it has, the XML around it must stay
    // well-formed and give the code 502 back.
    const std::string fault = EKasa::soapFaultText(kBadGateway, page);
    require(static_cast<bool>(sim::XmlDocument(fault).root()), "a local fault is well-formed");
    EKasa::Envelope answer(EKasa::MessageKind::ReceiptResponse);
    require(answer.loadResponse(fault) && RegistrationResult(answer).code() == kBadGateway,
            "a local fault keeps its code");
}

void checkStoredForm(const be::Receipt& receipt)
{
    // The request and the answer are joined into one text here, so an odd answer could keep the
    // request from being found again.
    const be::Receipt stored = dal::extractReceipt(bll::messagesOf(receipt), "stamp");
    require(stored.request != nullptr, "no answer spoils the request that it is stored with");
}

void actOnAnswer(const be::Receipt& receipt)
{
    const RegistrationResult result = receipt.ekasaResponse();
    // This reads as "if registered, then there is an Id"; other codes pass without one.
    require(result.code() != RegistrationResult::kRegistered || !result.id().empty(), "a registered receipt has an Id");
    // The verdict is reached in two ways, from the answer itself and from the record made for the
    // POS, and both must come out alike.
    require(result.isOkOrOffline() == (dal::recordOfReceipt(receipt).errCode == be::FullInfo::kDocumentStands),
            "the POS is told that a document stands if, and only if, it does");

    bll::registrationNote(receipt);
    // A rejected document has an error to report but no sale, so the sale record and the printed
    // block are tried only for one that stands.
    if (!result.isOkOrOffline()) {
        const FmException error = bll::rejection(receipt);
        require(error.code() != 0, "a rejection has an error code");
        return;
    }
    bll::buildSaleRecord(receipt, {});
    accepts([&] { bll::ekasaBlock(receipt, cashRegister().issued.cashRegisterCode, ScriptedPrinter()); });
}

}  // namespace

void run(std::string_view input)
{
    checkErrorPage(input);

    EKasa::Envelope toLocation(EKasa::MessageKind::LocationResponse);
    // An input that cannot be loaded as an answer ends here, before a receipt is involved.
    if (!toLocation.loadResponse(input))
        return;
    RegistrationResult(toLocation).idOrCode();

    // The receipt is built and signed once and kept for later inputs. That works because only its
    // response is replaced, while the checks below take it as const.
    static be::Receipt receipt = sentReceipt();
    receipt.response = EKasa::Envelope::create(receipt.request->kind());
    receipt.response->loadResponse(input);
    checkStoredForm(receipt);
    actOnAnswer(receipt);
}

}  // namespace nolta::fuzz
