#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "intake/job_sequence.h"

namespace nolta::EKasa {
class Envelope;
class Location;
class ReceiptData;
class RegistrationResult;
}  // namespace nolta::EKasa

namespace nolta::qm3100::be {

enum class JobKind { Command = 0, Location = 1, Document = 2 };

/// One print job on its way through the system: its text, the eKasa data read from it, and the messages exchanged
/// for it. Move-only.
class Receipt {
public:
    Receipt();
    Receipt(Receipt&&) noexcept;
    Receipt& operator=(Receipt&&) noexcept;
    ~Receipt();

    JobKind kind() const;
    bool isLocationDocument() const;
    bool hasSequence() const { return !sequence.code().empty(); }

    /// The result in `response`; the not-verified result when there is none. It tells whether an earlier sending may
    /// have been registered, as `followsPossibleRegistration` does.
    EKasa::RegistrationResult ekasaResponse() const;
    /// The codes in `request`; "err" when that is not a receipt request.
    std::string pkp() const;
    std::string okp() const;

    /// The count of the location, else of the receipt data, else 0.
    int sendingCount() const;
    void setSendingCount(int count);

    const std::string& billNumber() const { return billNumberText_; }
    /// Keeps the number and, when a document-kind record leads the job, writes it into the text after that record
    /// and its VAT mark.
    void setBillNumber(std::string_view number);

    bool vatPayer() const { return vatPayer_; }
    /// Writes the VAT mark, "^P" for a payer and else "^N", after the document-kind record that leads the job.
    void setVatPayer(bool payer);

    /// Turns the leading sequence into ESC N. The receipt data keep their type.
    void markAsInvalidDocument();

    /// Replaces the first "^e" ... "^k" block by "^t".
    void removeEmailBlock();

    /// Sets the total in the receipt data and in the text. When the receipt data hold an added rounding, a line for
    /// it goes before the total, once.
    void setTotal(double total);

    std::string text;       ///< The job text, from its first ESC through its ESC e.
    std::string ekasaText;  ///< The printed eKasa block.
    dal::JobSequence sequence;
    /// A command with more than ESC e behind it, which a printer that carries out its own jobs may take for a
    /// document. It counts as one, so that the POS never reads the record of an earlier document as its result.
    bool documentBehindCommand = false;
    /// Where each item of `receiptData` was read: its start and end in `text`, before anything was inserted there.
    std::vector<std::pair<std::size_t, std::size_t>> itemRecords;
    std::unique_ptr<EKasa::ReceiptData> receiptData;
    std::unique_ptr<EKasa::Location> location;
    std::unique_ptr<EKasa::Envelope> request;
    std::unique_ptr<EKasa::Envelope> response;
    /// Whether a sending of it before the one that `response` answers may have been registered: eKasa may then hold
    /// it, whatever a later answer says.
    bool followsPossibleRegistration = false;

private:
    std::size_t afterKindRecord() const;
    void insertRoundingLine(double rounding);

    std::string billNumberText_;
    bool vatPayer_ = false;
    bool vatMarkInserted_ = false;
    bool markedInvalid_ = false;
    bool amountLineDone_ = false;
};

}  // namespace nolta::qm3100::be
