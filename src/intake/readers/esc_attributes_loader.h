#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ekasa/model/receipt_data.h"
#include "intake/job_stream.h"
#include "intake/readers/attributes_loader.h"

namespace nolta::EKasa {

/// Reads a document of the job language into receipt data, and enforces the language's rules on the way: which
/// records a document may hold, how often, and in which kind of document.
class EscAttributesLoader : public AttributesLoader {
public:
    explicit EscAttributesLoader(std::string jobText);
    EscAttributesLoader(const EscAttributesLoader&) = delete;
    EscAttributesLoader& operator=(const EscAttributesLoader&) = delete;

    /// The finished data, always with a type and with the current time as CreateDate. The first broken rule raises
    /// `FmException`, and so does a second call.
    std::unique_ptr<ReceiptData> load() override;
    JobStream& jobStream() override;

    /// The start and the end of each loaded item's record in the job text.
    const std::vector<std::pair<std::size_t, std::size_t>>& itemRecords() const { return itemRecords_; }

private:
    void readRecords();
    void readEscapeRecord(char letter);
    void readCaretSequence(char letter);
    void setDocumentType(ReceiptType type);
    bool isPaymentSequence(char letter) const;
    void readPayment();
    void readTotal();
    void readItem();
    void readParagon();
    void readInvoice();
    double readInvoiceAmount() const;
    void readCustomerId();
    void readEmail();
    void readTransactionId();

    const std::string text_;
    const std::size_t documentEnd_;  ///< The text beyond it is read like the rest, but never printed.
    JobStream job_{text_};
    ReceiptData receiptData_;
    std::vector<std::pair<std::size_t, std::size_t>> itemRecords_;
    bool customerSeen_ = false;
    bool invoiceSeen_ = false;
    bool totalSeen_ = false;
};

}  // namespace nolta::EKasa
