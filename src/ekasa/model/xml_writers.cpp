// Writing items and documents into a registration request.

#include <string>
#include <vector>

#include "ekasa/model/receipt_data.h"
#include "ekasa/model/receipt_item.h"
#include "ekasa/model/rules.h"
#include "ekasa/model/vat_summary.h"
#include "foundation/constants.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "platform/code_page.h"

namespace nolta::EKasa {
namespace {

/// Collects the attributes that have a value.
class AttributeList {
public:
    // An empty value is skipped silently unless it is required, so callers may pass optional
    // fields without testing them first. Attributes keep the order of the calls.
    void add(const std::string& name, std::string_view value, bool required = false)
    {
        if (!value.empty())
            attributes_.emplace_back(name, value);
        else if (required)
            throw FmException(kErrMissingAttribute,
                              name + " nenastavená,\r\nalebo použitá hladina DPH pri neplátcovi DPH."_cp1250);
    }

    void require(const std::string& name, std::string_view value) { add(name, value, true); }
    const Attributes& attributes() const { return attributes_; }

private:
    Attributes attributes_;
};

/// The schema has VAT attributes only for the first three levels.
void addVatAmounts(AttributeList& list, const ReceiptData& receipt, const VatSummary& summary, bool vatPayer)
{
    // A non-payer has no such amounts, so this also refuses a taxed item on a non-payer's receipt.
    const auto add = [&](const std::string& name, VatLevel level, double amount) {
        // An amount is demanded only when an item stands at its level, and never on a paragon.
        // Otherwise an empty text simply leaves the attribute out.
        const bool required = !isParagon(receipt.receiptType()) && hasItemAtVatLevel(receipt.items(), level);
        list.add(name, optionalAmountText(vatPayer, amount), required);
    };
    add("BasicVatAmount", kBasicLevel, summary.vat(kBasicLevel));
    add("ReducedVatAmount", kReducedLevel, summary.vat(kReducedLevel));
    list.add("TaxFreeAmount", formatFixed(summary.taxFreeBase(), 2));
    add("TaxBaseBasic", kBasicLevel, summary.base(kBasicLevel));
    add("TaxBaseReduced", kReducedLevel, summary.base(kReducedLevel));
}

}  // namespace

// Puts together the attributes of the document itself; writeItems adds the items. The order of the
// calls matters to registersAlike, which compares the lists entry by entry.
Attributes ReceiptData::vatAttributes(bool vatPayer) const
{
    const VatSummary summary(items_, vatPayer);  // Built for every type, since it applies the VAT rules.

    // CustomerId and CustomerIdType are left out on purpose: the server never learns who bought.
    AttributeList list;
    list.require("Amount", formatFixed(amount(true), 2));
    list.require("IssueDate", issueDate_);
    list.require("CreateDate", createDate_);
    // A number always yields some text, so 0 is written as "0" and does not count as missing.
    list.require("ReceiptNumber", std::to_string(receiptNumber_));
    if (paysInvoice(receiptType_))
        list.require("InvoiceNumber", invoiceNumber_);
    if (isParagon(receiptType_))
        list.require("ParagonNumber", std::to_string(paragonNumber_));
    // This flag alone marks a paragon, since receiptTypeCode turns "PPD" into "PD" and "PUF" into
    // "UF".
    list.add("Paragon", isParagon(receiptType_) ? "1" : "0");
    list.add("ReceiptType", receiptTypeCode(receiptType_));
    // From the change-over on, the five VAT attributes are left out, "TaxFreeAmount" among them.
    if (listsItems(receiptType_) && isBeforeVatChangeOver())
        addVatAmounts(list, *this, summary, vatPayer);
    return list.attributes();
}

void ReceiptData::writeItems(pugi::xml_node parent, bool vatPayer) const
{
    if (!listsItems(receiptType_))
        return;
    for (const ReceiptItem& item : items_) {
        // Skipped before the completeness check, so a rounding line can never cause a refusal.
        if (item.type() == ItemType::Rounding)
            continue;
        // Items are checked one at a time, so when a later one is refused, parent already holds
        // the elements of those before it.
        requireValid(item.isComplete(), "V položke chýba jedna z požadovaných vlastností");
        pugi::xml_node element = parent.append_child(kEkasaItem.c_str());
        // pugixml copies names and values into its document, so the strings need not outlive the
        // loop.
        for (const auto& [name, value] : item.attributes(vatPayer))
            element.append_attribute(name.c_str()) = value.c_str();
    }
}

// Compares what would be sent, not the objects: differences in rounding lines or customer data do
// not count by themselves, while a different issue date does.
bool registersAlike(const ReceiptData& one, const ReceiptData& other, bool vatPayer)
{
    const auto itemsOf = [vatPayer](const ReceiptData& data) {
        std::vector<Attributes> items;
        for (const ReceiptItem& item : data.items()) {
            if (item.type() != ItemType::Rounding)
                items.push_back(item.attributes(vatPayer));
        }
        return items;
    };
    try {
        return one.receiptType() == other.receiptType() &&
               one.vatAttributes(vatPayer) == other.vatAttributes(vatPayer) && itemsOf(one) == itemsOf(other);
    } catch (const FmException&) {
        // A document that breaks the VAT rules has no attributes to compare, so it is alike to
        // none, not even to itself.
        return false;
    }
}

Attributes ReceiptItem::attributes(bool vatPayer) const
{
    AttributeList list;
    // Rounding is not in the name table and would come out as "K", the first entry. Callers
    // therefore have to leave such items out beforehand.
    list.add("ItemType", kItemTypeNames.name(type_));
    // A non-payer's items all go out at the tax-free rate, whatever level they carry.
    list.add("VatRate", vatRateText(vatPayer ? vatLevel_ : kTaxFreeLevel));
    list.add("Name", name_);
    list.add("Price", formatFixed(roundToCents(price()), 2));
    list.add("Quantity", formatFixed(quantity_, 4));
    if (refersToEarlierReceipt())
        list.add("ReferenceReceiptId", referenceReceiptId_);
    // Rounding does have a name in the table, so it must be held back here. None needs no test,
    // because its empty name is dropped by add, as is that of a missing seller ID type.
    if (specialRegulation_ != SpecialRegulation::Rounding)
        list.add("SpecialRegulation", kSpecialRegulationNames.name(specialRegulation_));
    list.add("SellerIdType", kSellerIdTypeNames.name(sellerIdType_));
    list.add("SellerId", sellerId_);
    list.add("VoucherNumber", voucherNumber_);
    return list.attributes();
}

}  // namespace nolta::EKasa
