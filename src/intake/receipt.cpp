/*
 * Works out what kind of job it holds and edits the job text in step with the data read from it.
 * The edits search the text anew for their escape sequences, since earlier insertions move
 * whatever follows, and leave it alone where the mark is not found. Flags keep the VAT mark and
 * the rounding line from being inserted twice.
 */
#include "intake/receipt.h"

#include <utility>

#include <fmt/core.h>

#include "ekasa/client/envelope.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/model/location.h"
#include "ekasa/model/receipt_data.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "intake/job_language.h"
#include "settings/configuration.h"

namespace nolta::qm3100::be {
namespace {

constexpr auto npos = std::string::npos;
constexpr std::size_t kVatMarkSize = 2;
/// Among the configured tender labels.
constexpr std::size_t kRoundingLabel = 8;

bool isReceiptRequest(const EKasa::Envelope* request)
{
    return request && dynamic_cast<const EKasa::XmlReceiptRequest*>(&request->body());
}

}  // namespace

// Defaulted here because the header only forward-declares the types behind the unique_ptr members,
// and destroying those needs the complete types.
Receipt::Receipt() = default;
Receipt::Receipt(Receipt&&) noexcept = default;
Receipt& Receipt::operator=(Receipt&&) noexcept = default;
Receipt::~Receipt() = default;

JobKind Receipt::kind() const
{
    if (isLocationDocument())
        return JobKind::Location;
    return sequence.isNonReceipt() && !documentBehindCommand ? JobKind::Command : JobKind::Document;
}

bool Receipt::isLocationDocument() const
{
    return location || sequenceMatches(sequence, kEscG);
}

EKasa::RegistrationResult Receipt::ekasaResponse() const
{
    EKasa::RegistrationResult result = response ? EKasa::RegistrationResult(*response) : EKasa::RegistrationResult();
    result.setFollowsPossibleRegistration(followsPossibleRegistration);
    return result;
}

std::string Receipt::pkp() const
{
    return isReceiptRequest(request.get()) ? request->pkp() : "err";
}

std::string Receipt::okp() const
{
    return isReceiptRequest(request.get()) ? request->okp() : "err";
}

int Receipt::sendingCount() const
{
    if (location)
        return location->sendingCount();
    return receiptData ? receiptData->sendingCount() : 0;
}

void Receipt::setSendingCount(int count)
{
    if (location)
        location->sendingCount() = count;
    else if (receiptData)
        receiptData->setSendingCount(count);
}

/// The position after the document-kind record that leads the job; npos when none does.
std::size_t Receipt::afterKindRecord() const
{
    // markAsInvalidDocument() clears the sequence, so from then on ESC N is the record to look
    // for.
    const std::string& record = markedInvalid_ ? kEscN : sequence.code();
    const std::size_t at = markedInvalid_ || sequence.isNumberedDocument() ? text.find(record) : npos;
    return at == npos ? npos : at + record.size();
}

void Receipt::setBillNumber(std::string_view number)
{
    // Inserts and never replaces, so a second call would add a second number. With a two-byte
    // record at 0 the number goes to 2, or to 4 behind a mark; a mark written later goes in at 2
    // and pushes the number to 4.
    if (const std::size_t at = afterKindRecord(); at != npos)
        text.insert(vatMarkInserted_ ? at + kVatMarkSize : at, number);
    billNumberText_ = number;
}

void Receipt::setVatPayer(bool payer)
{
    const std::size_t at = afterKindRecord();
    if (at == npos)
        return;
    // The first call replaces zero bytes, which inserts the mark; later ones overwrite its two
    // bytes.
    text.replace(at, vatMarkInserted_ ? kVatMarkSize : 0, payer ? "^P" : "^N");
    vatMarkInserted_ = true;
    vatPayer_ = payer;
}

void Receipt::markAsInvalidDocument()
{
    const std::size_t at = hasSequence() ? text.find(sequence.code()) : npos;
    if (at == npos)
        return;
    text.replace(at, kEscN.size(), kEscN);
    sequence = {};
    markedInvalid_ = true;
}

void Receipt::removeEmailBlock()
{
    const std::size_t start = text.find("^e");
    if (const std::size_t end = text.find(kTerminator, start); end != npos)
        text.replace(start, end + kTerminator.size() - start, "^t");
}

void Receipt::setTotal(double total)
{
    if (receiptData) {
        receiptData->assignAmount(total);
        // The exchange runs only for a nonzero rounding, so a call without one leaves the line
        // still to be written.
        if (receiptData->addedRounding() != 0 && !std::exchange(amountLineDone_, true))
            insertRoundingLine(receiptData->addedRounding());
    }
    // Searched only now, because the rounding line goes in before this record and moves it.
    const std::size_t record = text.find(kEsck);
    if (const std::size_t end = text.find("\r\n", record); end != npos) {
        const std::size_t start = record + kEsck.size();
        text.replace(start, end - start, formatAmount(total));
    }
}

void Receipt::insertRoundingLine(double rounding)
{
    const std::size_t at = text.find(kEsck);
    if (at == npos)
        return;
    constexpr std::size_t kLabelWidth = 25;
    const std::string label = padRight(configurationLocator().tender[kRoundingLabel], kLabelWidth);
    // A rounding of -0.02 fills the 11 columns with six blanks and the number, so behind a
    // 25-column label it ends in column 36.
    text.insert(at, label + fmt::format("{:11.2f} EUR\r\n", rounding));
}

}  // namespace nolta::qm3100::be
