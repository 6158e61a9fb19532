#pragma once

#include <string>
#include <string_view>

#include "ekasa/model/receipt_data.h"
#include "ekasa/model/receipt_item.h"
#include "intake/job_stream.h"

namespace nolta::EKasa {

/// Reads one item record: its caret fields and its item code line. The item's amount takes the sign of its code,
/// whatever sign the job wrote.
class EscItemParser {
public:
    /// Raises for an unknown code (-553), a distant amount (-552), a repeated field (-508), a wrong seller-id kind
    /// (-129) and for values that the item refuses.
    explicit EscItemParser(std::string_view itemText);

    /// Not yet validated.
    const ReceiptItem& item() const { return item_; }

private:
    void parse();
    void readItemCode();
    void applyItemCode(const std::string& code);
    void applyVatCode(const std::string& code);
    void skipFiller();
    void readField(char letter);
    void refuseRepeatedField(char letter);
    void readSellerId();
    void applySign();

    JobStream itemStream_;
    ReceiptItem item_;
    std::string fieldsSeen_;
    bool negative_ = false;
};

/// Whether the text holds the start of an item code line.
bool holdsItemCode(std::string_view text);

/// The item record at the current position, through its item code line, and without the quantity's minus sign.
std::string readEscItemText(JobStream& job);

/// Appends the one item record of the text to a finished document, past the limits of `ReceiptData::addItem`.
void addItemFromJobText(ReceiptData& data, std::string_view jobText);

}  // namespace nolta::EKasa
