#pragma once

#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "ekasa/model/vat.h"
#include "ekasa/model/vocabulary.h"

namespace nolta::EKasa {

/// One line of a document. Texts are UTF-8 and their limits count bytes.
/// A setter that refuses its value raises FmException and leaves the item as it was.
class ReceiptItem {
public:
    /// Stores the type if it fits the prices and the voucher number given so far.
    ReceiptItem& checkType(ItemType type);
    ReceiptItem& setName(std::string_view name);
    ReceiptItem& setQuantity(double quantity);
    ReceiptItem& setPrice(double price);
    ReceiptItem& setUnitPrice(double unitPrice);
    ReceiptItem& setNegative(bool negative);
    ReceiptItem& setVatRate(VatLevel level);
    ReceiptItem& setVatCode(std::string_view code);
    ReceiptItem& setSpecialRegulation(SpecialRegulation regulation);
    ReceiptItem& setVoucherNumber(std::string_view number);
    ReceiptItem& setReferenceReceiptId(std::string_view id);
    ReceiptItem& setSellerId(std::string_view id);
    ReceiptItem& setSellerIdType(SellerIdType type);
    ReceiptItem& setMText(std::string_view unitOfMeasure);

    /// The finished item. A return or correction without its reference is refused here; an item that merely lacks
    /// a property is marked incomplete and refused when the request is written.
    [[nodiscard]] ReceiptItem validate() const;

    ItemType type() const { return type_; }
    const std::string& name() const { return name_; }
    double quantity() const { return quantity_; }
    /// The amount of the whole line, never a negative zero.
    double price() const { return price_ == 0 ? 0 : price_; }
    double unitPrice() const { return unitPrice_; }
    bool isNegative() const { return negative_; }
    VatLevel vatRateCode() const { return vatLevel_; }
    /// The job's four-character code; empty in an item read back from XML.
    const std::string& vatCode() const { return vatCode_; }
    SpecialRegulation specialRegulation() const { return specialRegulation_; }
    const std::string& voucherNumber() const { return voucherNumber_; }
    const std::string& referenceReceiptId() const { return referenceReceiptId_; }
    const std::string& sellerId() const { return sellerId_; }
    SellerIdType sellerIdType() const { return sellerIdType_; }
    const std::string& mText() const { return mText_; }
    bool isComplete() const { return complete_; }

    /// The attributes of the item's element in a request.
    Attributes attributes(bool vatPayer) const;

    /// Each hands one attribute of a stored request to its setter, and does nothing when it is absent.
    ReceiptItem& readItemType(pugi::xml_attribute attribute);
    ReceiptItem& readSpecialRegulation(pugi::xml_attribute attribute);
    ReceiptItem& readVatRate(pugi::xml_attribute attribute);
    ReceiptItem& readVoucherNumber(pugi::xml_attribute attribute);
    ReceiptItem& readQuantity(pugi::xml_attribute attribute);
    ReceiptItem& readPrice(pugi::xml_attribute attribute);
    ReceiptItem& readSellerId(pugi::xml_attribute attribute);
    ReceiptItem& readSellerIdType(pugi::xml_attribute attribute);

    /// The item as a record of the job language in fixed columns, in code page 1250 and without a final line end.
    std::string printLine(int unitPriceDecimals, int quantityDecimals) const;

private:
    /// Which properties a job has named, as opposed to left at their defaults.
    struct Given {
        bool name = false;
        bool type = false;
        bool quantity = false;
        bool vatLevel = false;
        bool price = false;
        bool sellerId = false;
        bool sellerIdType = false;
    };

    void checkPrice(double price) const;
    bool refersToEarlierReceipt() const { return type_ == ItemType::Returned || type_ == ItemType::Correction; }

    ItemType type_ = ItemType::None;
    SpecialRegulation specialRegulation_ = SpecialRegulation::None;
    SellerIdType sellerIdType_ = SellerIdType::None;
    VatLevel vatLevel_ = kBasicLevel;
    double price_ = 0;
    double unitPrice_ = 0;
    double quantity_ = 0;
    std::string name_;
    std::string vatCode_;
    std::string voucherNumber_;
    std::string referenceReceiptId_;
    std::string sellerId_;
    std::string mText_;
    bool negative_ = false;
    bool complete_ = false;
    Given given_;
};

}  // namespace nolta::EKasa
