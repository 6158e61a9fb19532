#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "intake/conversion/parser_settings.h"
#include "intake/conversion/printout.h"
#include "intake/conversion/turnover.h"
#include "intake/job_stream.h"

namespace nolta::qm3100::dal {

/// One pass over one job, with all the state that takes. Its arguments must outlive it.
///
/// The caret codes are in caret_codes.cpp, the escape records in escape_records.cpp.
class JobConversion {
public:
    JobConversion(const ParserSettings& settings, std::string_view jobText, std::string_view issueDate,
                  Tenders tenders);

    /// Reads the whole job and adds the eKasa block. Call it once.
    Printout run(std::string_view ekasaText);

private:
    enum class DocumentKind { None, Deposit, Withdrawal, Receipt, InvoicePayment, Void };

    /// What the code in front of the document reference, ^P or ^N, has said of the seller.
    enum class ParagonState { Unknown, VatPayer, NonPayer };

    void readCharacter(char c);
    void readRawByte();
    void blankMarks();
    [[nodiscard]] std::string documentText() const;

    void readCaretCode(char letter);
    void readTextArgument(char letter);
    void readNormalFontOrReference();
    void readReferenceOrParagon();
    void readParagon();
    void readDocumentReference();
    [[nodiscard]] std::string documentLine(std::string_view reference) const;
    void readCustomerId();
    void readSellerId();

    void readEscapeRecord(char letter);
    void setDocumentKind(DocumentKind kind);
    [[nodiscard]] std::string cashTitle() const;
    void readItem(char kind);
    [[nodiscard]] std::string readItemCode(char kind);
    void appendMark(ItemBinding binding);
    void appendPendingLines(std::string_view code);
    [[nodiscard]] bool wantsSecondLine(std::string_view code) const;
    void readTotal();
    void appendTotalLine(std::string_view amount);
    void appendRecapitulation(bool withRecapitulation, bool noPaymentRecords);
    void appendRoundingTender();
    void readPayment();
    [[nodiscard]] std::string separatorLine() const;

    [[nodiscard]] bool movesCash() const;
    [[nodiscard]] bool listsItems() const;
    [[nodiscard]] bool computesRoundingTender() const;

    /// The configured bytes of a caret letter. A void document is printed in plain type and opens no drawer.
    [[nodiscard]] std::string_view codeUnlessVoid(char letter) const;

    const ParserSettings& settings_;
    JobStream job_;
    std::string_view issueDate_;
    Tenders tenders_;
    Turnover turnover_;

    std::string output_;
    std::size_t documentStart_ = 0;  ///< In `output_`: what the job holds before its kind record goes on its own.
    std::vector<std::string> documentLines_;  ///< They go right under the header, wherever the job asks for them.
    std::vector<std::size_t> markPositions_;  ///< In `output_`; job text may look like a mark, but is never blanked.
    std::set<std::string> blankedMarks_;
    std::vector<std::string> totals_;

    DocumentKind documentKind_ = DocumentKind::None;
    ParagonState paragonState_ = ParagonState::Unknown;
    bool controlFilter_ = false;         ///< Between ^D and ^k.
    bool paragonTimestampMode_ = false;  ///< After ^t.
    bool customerLineDone_ = false;

    // Lines that wait for the next item record, under which they are printed.
    std::string pendingUid_;
    std::string pendingVoucherText_;
    std::string pendingSellerId_;
};

}  // namespace nolta::qm3100::dal
