/*
 * Checks the properties of a document line as they arrive and records which of them were given.
 * Setters that can refuse a value test first and store last, and they return the item so that
 * calls can be chained. The type, the prices and the voucher number constrain one another, so
 * whichever comes later is tested against what is already stored. validate() comes last and works
 * on a copy.
 */
#include "ekasa/model/receipt_item.h"

#include "ekasa/model/rules.h"
#include "ekasa/model/xml_validator.h"
#include "foundation/errors.h"
#include "foundation/text.h"
#include "platform/code_page.h"

namespace nolta::EKasa {
namespace {

constexpr std::size_t kMaxReferenceLength = 44;
constexpr auto kVoucherOnOtherType = "Invalid voucher item type";

}  // namespace

ReceiptItem& ReceiptItem::checkType(ItemType type)
{
    // Catches prices that were set before the type; checkPrice() covers the opposite order. While
    // the type is still None, a price of -5 is accepted, and this test then refuses to make the
    // item Positive.
    if (type == ItemType::Positive && (unitPrice_ < 0 || price_ < 0))
        throw FmException(kErrNegativeSale, "Kladná položka nemôže mať zápornú hodnotu"_cp1250);
    // The number has to come before the type: a voucher without one is refused here, and a
    // correction can no longer receive one, since setVoucherNumber() accepts it only for None and
    // Voucher.
    if (voucherNumber_.empty() && type == ItemType::Voucher)
        throw FmException(kErrVoucherNumber, "Výmena poukazu musí byť vyplnené Číslo jednoúčelového poukazu."_cp1250);
    if (!voucherNumber_.empty() && type != ItemType::Voucher && type != ItemType::Correction)
        throw FmException(kErrVoucherNumber, kVoucherOnOtherType);
    type_ = type;
    given_.type = true;
    return *this;
}

ReceiptItem& ReceiptItem::setName(std::string_view name)
{
    requireValid(XmlValidator::isValid("String1To255", name), "Item name is not valid");
    name_ = name;
    given_.name = true;
    return *this;
}

ReceiptItem& ReceiptItem::setQuantity(double quantity)
{
    requireValid(quantity >= 0 && quantity <= kMaxAmount, "Item quantity is not valid");
    quantity_ = quantity;
    given_.quantity = true;
    return *this;
}

void ReceiptItem::checkPrice(double price) const
{
    requireValid(isValidAmount(price) && (price >= 0 || type_ != ItemType::Positive), "Item price is not valid");
}

ReceiptItem& ReceiptItem::setPrice(double price)
{
    checkPrice(price);
    price_ = price;
    given_.price = true;
    return *this;
}

ReceiptItem& ReceiptItem::setUnitPrice(double unitPrice)
{
    checkPrice(unitPrice);
    unitPrice_ = unitPrice;
    // Once a negative unit price has set the mark, a later positive one does not clear it; only
    // setNegative(false) does.
    negative_ = negative_ || unitPrice < 0;
    given_.price = true;
    return *this;
}

ReceiptItem& ReceiptItem::setNegative(bool negative)
{
    negative_ = negative;
    return *this;
}

ReceiptItem& ReceiptItem::setVatRate(VatLevel level)
{
    vatLevel_ = level;
    given_.vatLevel = true;
    return *this;
}

ReceiptItem& ReceiptItem::setVatCode(std::string_view code)
{
    vatCode_ = code;
    return *this;
}

ReceiptItem& ReceiptItem::setSpecialRegulation(SpecialRegulation regulation)
{
    specialRegulation_ = regulation;
    return *this;
}

ReceiptItem& ReceiptItem::setVoucherNumber(std::string_view number)
{
    requireValid(hasLengthUpTo(number, kMaxIdLength), "Voucher number is not valid");
    if (type_ != ItemType::Voucher && type_ != ItemType::None)
        throw FmException(kErrVoucherNumber, kVoucherOnOtherType);
    voucherNumber_ = number;
    return *this;
}

ReceiptItem& ReceiptItem::setReferenceReceiptId(std::string_view id)
{
    requireValid(hasLengthUpTo(id, kMaxReferenceLength), "Reference Reciept Id is not valid");
    referenceReceiptId_ = id;
    return *this;
}

ReceiptItem& ReceiptItem::setSellerId(std::string_view id)
{
    requireValid(hasLengthUpTo(id, kMaxIdLength) && matchesCharRanges(id, kIdCharacters), "Seller Id is not valid");
    sellerId_ = id;
    given_.sellerId = true;
    return *this;
}

ReceiptItem& ReceiptItem::setSellerIdType(SellerIdType type)
{
    sellerIdType_ = type;
    given_.sellerIdType = true;
    return *this;
}

ReceiptItem& ReceiptItem::setMText(std::string_view unitOfMeasure)
{
    mText_ = unitOfMeasure;
    return *this;
}

ReceiptItem ReceiptItem::validate() const
{
    if (refersToEarlierReceipt() && referenceReceiptId_.empty())
        throw FmException(kErrMissingReference, "Opravná a Vrátená položka musí obsahovať ReferenceReceiptId"_cp1250);
    ReceiptItem finished = *this;
    // Either setPrice() or setUnitPrice() satisfies the price, and the seller's identifier and its
    // type must be both given or both absent. The flags tell a quantity set to 0 from one never
    // set.
    finished.complete_ = given_.name && given_.type && given_.quantity && given_.vatLevel && given_.price &&
                         given_.sellerId == given_.sellerIdType;
    return finished;
}

}  // namespace nolta::EKasa
