/*
 * Builds the text and printer commands that go on paper around the eKasa data. formatItems
 * rewrites the job text before registration, while ekasaBlock needs the server's answer, or the
 * offline one, already in the receipt. The QR code holds the UID of a registered document and
 * otherwise its offline codes.
 */
#include "model/documents/printed_text.h"

#include <sstream>

#include <fmt/core.h>

#include "ekasa/client/registration_result.h"
#include "ekasa/model/location.h"
#include "ekasa/model/printed_texts.h"
#include "ekasa/model/receipt_data.h"
#include "foundation/date_time.h"
#include "foundation/escape_codes.h"
#include "foundation/text.h"

namespace nolta::qm3100::bll {
namespace {

constexpr int kPkpLineWidth = 50;

std::string codeLines(const be::Receipt& receipt)
{
    const EKasa::RegistrationResult result = receipt.ekasaResponse();
    // Control characters are dropped from the UID, as the printer could take them for commands or
    // line breaks.
    if (result.isOnline())
        return fmt::format("UID: {}\r\nOKP: {}\r\n", removeCharsBelow(result.id(), ' '), receipt.okp());
    const std::string pkp = wrapLines("PKP: " + receipt.pkp(), kPkpLineWidth);
    return fmt::format("OFFLINE DOKLAD\r\nOKP: {}\r\n{}\r\n", receipt.okp(), trimWhitespace(pkp));
}

}  // namespace

void formatItems(be::Receipt& receipt, int pricePrecision, int quantityPrecision)
{
    std::string text;
    std::size_t copied = 0;
    // Items and records advance together, so the records must be in ascending order, with an item
    // for each. With records 5-12 and 15-20, the text keeps 0-5, 12-15 and everything from 20.
    auto item = receipt.receiptData->items().begin();
    for (const auto& [start, end] : receipt.itemRecords) {
        text.append(receipt.text, copied, start - copied);
        text += (item++)->printLine(pricePrecision, quantityPrecision) + "\r\n";
        // A record may end past the text, and append throws when its start position exceeds the
        // size.
        copied = std::min(end, receipt.text.size());
    }
    receipt.text = text.append(receipt.text, copied);
    // The offsets belong to the old text; with none left, a second call changes nothing.
    receipt.itemRecords.clear();
}

bool hasQrCode(const be::Receipt& receipt)
{
    const EKasa::ReceiptType type = receipt.receiptData->receiptType();
    return type != EKasa::ReceiptType::Invalid && (EKasa::listsItems(type) || EKasa::paysInvoice(type));
}

std::string qrText(const be::Receipt& receipt, std::string_view cashRegisterCode)
{
    const EKasa::RegistrationResult result = receipt.ekasaResponse();
    if (result.code() == EKasa::RegistrationResult::kRegistered)
        return result.id();
    const EKasa::ReceiptData& data = *receipt.receiptData;
    // For number 12 over 3.5, created on 5 March 2024 at 14:07:09, the last three fields are
    // 240305140709:12:3.50.
    return fmt::format("{}:{}:{}:{}:{:.2f}", receipt.okp(), cashRegisterCode,
                       formatTime(data.createDateIso(), "%y%m%d%H%M%S"), data.receiptNumber(), data.amount(false));
}

std::string centredQrCode(const dal::IPrinter& printer, std::string_view text)
{
    const dal::CentringSequences centring = printer.centringSequences();
    return centring.start + printer.qrCode(text) + centring.end;
}

std::string ekasaBlock(const be::Receipt& receipt, std::string_view cashRegisterCode, const dal::IPrinter& printer)
{
    return kEscFont1 + codeLines(receipt) + kEscFont0 +
           (hasQrCode(receipt) ? centredQrCode(printer, qrText(receipt, cashRegisterCode)) : "");
}

std::string unsentDocumentText(const be::Receipt& document, std::string_view cashRegisterCode,
                               const dal::IPrinter& printer)
{
    if (document.receiptData) {
        // Only the body is converted to code page 852; the QR commands are appended afterwards, so
        // their bytes stay as the printer object made them.
        return ansiToCp852(EKasa::receiptBodyText(*document.receiptData)) +
               centredQrCode(printer, qrText(document, cashRegisterCode));
    }
    std::ostringstream text;
    if (document.location)
        document.location->writeText(text);
    return ansiToCp852(text.str());
}

}  // namespace nolta::qm3100::bll
