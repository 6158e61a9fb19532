// Reading items and documents back from the attributes of a stored request.

#include "ekasa/model/receipt_data.h"
#include "ekasa/model/receipt_item.h"

namespace nolta::EKasa {

// Like the other readers here, this one leaves the field as it was when the attribute is missing,
// and returns the object so that calls can be chained. A type name not in the table reads as
// Positive, its first entry.
ReceiptItem& ReceiptItem::readItemType(pugi::xml_attribute attribute)
{
    return attribute ? checkType(kItemTypeNames.value(attribute.value())) : *this;
}

// An unknown name reads as None, the same as an empty one.
ReceiptItem& ReceiptItem::readSpecialRegulation(pugi::xml_attribute attribute)
{
    return attribute ? setSpecialRegulation(kSpecialRegulationNames.value(attribute.value())) : *this;
}

ReceiptItem& ReceiptItem::readVatRate(pugi::xml_attribute attribute)
{
    return attribute ? setVatRate(vatLevelOfRateText(attribute.value())) : *this;
}

ReceiptItem& ReceiptItem::readVoucherNumber(pugi::xml_attribute attribute)
{
    return attribute ? setVoucherNumber(attribute.value()) : *this;
}

// Text that is no number reads as 0, which is then set like any other quantity. Only a missing
// attribute keeps the old value.
ReceiptItem& ReceiptItem::readQuantity(pugi::xml_attribute attribute)
{
    return attribute ? setQuantity(attribute.as_double()) : *this;
}

ReceiptItem& ReceiptItem::readPrice(pugi::xml_attribute attribute)
{
    return attribute ? setPrice(attribute.as_double()) : *this;
}

ReceiptItem& ReceiptItem::readSellerId(pugi::xml_attribute attribute)
{
    return attribute ? setSellerId(attribute.value()) : *this;
}

// An unknown or empty name becomes None.
ReceiptItem& ReceiptItem::readSellerIdType(pugi::xml_attribute attribute)
{
    return attribute ? setSellerIdType(kSellerIdTypeNames.value(attribute.value())) : *this;
}

// The table is searched for the exact name, so "PPD" and "PUF" are told apart from "PD" and "UF".
// An unknown name becomes Receipt.
ReceiptData& ReceiptData::readReceiptType(pugi::xml_attribute attribute)
{
    return attribute ? setReceiptType(kReceiptTypeNames.value(attribute.value())) : *this;
}

// Text without a number sets the receipt number to 0.
ReceiptData& ReceiptData::readReceiptNumber(pugi::xml_attribute attribute)
{
    return attribute ? setReceiptNumber(attribute.as_uint()) : *this;
}

ReceiptData& ReceiptData::readParagonNumber(pugi::xml_attribute attribute)
{
    return attribute ? setParagonNumber(attribute.as_uint()) : *this;
}

ReceiptData& ReceiptData::readInvoiceNumber(pugi::xml_attribute attribute)
{
    return attribute ? setInvoiceNumber(attribute.value()) : *this;
}

// Unlike the seller's ID, the customer's passes through a filter before it is set.
ReceiptData& ReceiptData::readCustomerId(pugi::xml_attribute attribute)
{
    return attribute ? setCustomerId(filterCustomerId(attribute.value())) : *this;
}

// An empty name is listed and means None, but an unknown one falls back to the first entry, Ico.
ReceiptData& ReceiptData::readCustomerIdType(pugi::xml_attribute attribute)
{
    return attribute ? setCustomerIdType(kCustomerIdTypeNames.value(attribute.value())) : *this;
}

ReceiptData& ReceiptData::readIssueDate(pugi::xml_attribute attribute)
{
    return attribute ? setIssueDate(attribute.value()) : *this;
}

ReceiptData& ReceiptData::readCreateDate(pugi::xml_attribute attribute)
{
    return attribute ? setCreateDate(attribute.value()) : *this;
}

ReceiptData& ReceiptData::readAmount(pugi::xml_attribute attribute)
{
    return attribute ? setAmount(attribute.as_double()) : *this;
}

ReceiptData& ReceiptData::readSendingCount(pugi::xml_attribute attribute)
{
    // What is no number reads as 0, and no request has been sent 0 times.
    return attribute ? setSendingCount(attribute.as_int() != 0 ? attribute.as_int() : 1) : *this;
}

// Keeps the amount as it was stored, apart from the amounts that VatSummary works out from the
// items. vatAttributes writes the latter, so reading this value does not change what it produces.
// The level is checked by at(), but only when the attribute exists.
ReceiptData& ReceiptData::readVat(VatLevel level, pugi::xml_attribute attribute)
{
    if (attribute)
        storedVatAmounts_.vat.at(level) = attribute.as_double();
    return *this;
}

ReceiptData& ReceiptData::readBase(VatLevel level, pugi::xml_attribute attribute)
{
    if (attribute)
        storedVatAmounts_.base.at(level) = attribute.as_double();
    return *this;
}

}  // namespace nolta::EKasa
