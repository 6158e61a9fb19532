#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "ekasa/model/receipt_item.h"
#include "ekasa/model/vat.h"
#include "ekasa/model/vocabulary.h"

namespace nolta::EKasa {

/// The VAT figures that a stored request states, by level. A new request never uses them: it computes its own.
struct StoredVatAmounts {
    std::array<double, kVatLevelCount> vat{};
    std::array<double, kVatLevelCount> base{};
};

/// The eKasa form of one document: a job reader fills it and closes it with finish().
/// Texts are UTF-8 and their limits count bytes. A setter that refuses its value raises FmException and changes
/// nothing; the assign...() and store...() forms check nothing.
class ReceiptData {
public:
    /// The amounts paid, by means of payment.
    using Payments = std::array<double, 9>;

    /// Empties the document, apart from the stored VAT amounts, the sending count and the mark of being a paragon.
    void reset();

    /// Once a paragon number is set, PD becomes PPD and UF becomes PUF.
    ReceiptData& setReceiptType(ReceiptType type);
    ReceiptData& storeReceiptType(ReceiptType type);
    ReceiptData& setReceiptNumber(std::uint32_t number);
    void assignReceiptNumber(std::uint32_t number) { receiptNumber_ = number; }
    ReceiptData& setParagonNumber(std::uint32_t number);
    /// Refused once the document has an item.
    ReceiptData& setInvoiceNumber(std::string_view number);
    ReceiptData& setCustomerId(std::string_view id);
    ReceiptData& setCustomerIdType(CustomerIdType type);
    ReceiptData& setIssueDate(std::string_view timestamp);
    ReceiptData& setCreateDate(std::string_view timestamp);
    ReceiptData& setEmail(std::string_view address);
    /// The POS's own identifier of the transaction. It is recorded with the sale, but not sent.
    ReceiptData& setExtraText(std::string_view text);
    /// Ignores a text that does not have the 44 characters of an OKP.
    ReceiptData& setOkp(std::string_view okp);
    ReceiptData& setSendingCount(int count);

    /// A withdrawal's amount is made negative and a deposit's positive, provided that the type is already set.
    ReceiptData& setAmount(double amount);
    void assignAmount(double amount) { amount_ = amount; }
    ReceiptData& setInvoiceAmount(double amount);
    void setAddedRounding(double rounding) { addedRounding_ = rounding; }
    /// Adds to one entry of payments().
    ReceiptData& addLevelAmount(std::size_t index, double amount);

    /// A document holds at most 500 items; one with an invoice number only a single rounding line.
    ReceiptData& addItem(const ReceiptItem& item);
    /// Appends without those limits: for the rounding line that is added to a finished document.
    void appendItem(const ReceiptItem& item) { items_.push_back(item); }

    /// The finished document. Refuses a sale without items, and discounts or vouchers above their level's goods.
    [[nodiscard]] ReceiptData finish() const;

    ReceiptType receiptType() const { return receiptType_; }
    std::uint32_t receiptNumber() const { return receiptNumber_; }
    /// 0 when there is none.
    std::uint32_t paragonNumber() const { return paragonNumber_; }
    const std::string& invoiceNumber() const { return invoiceNumber_; }
    const std::string& customerId() const { return customerId_; }
    CustomerIdType customerIdType() const { return customerIdType_; }
    const std::string& issueDate() const { return issueDate_; }
    const std::string& createDate() const { return createDate_; }
    /// CreateDate as a calendar time; the current local time while it is empty.
    std::tm createDateIso() const;
    const std::string& email() const { return email_; }
    const std::string& extraText() const { return extraText_; }
    const std::string& okp() const { return okp_; }
    int sendingCount() const { return sendingCount_; }
    int& sendingCount() { return sendingCount_; }
    const std::vector<ReceiptItem>& items() const { return items_; }
    const Payments& payments() const { return payments_; }
    const StoredVatAmounts& storedVatAmounts() const { return storedVatAmounts_; }
    double invoiceAmount() const { return invoiceAmount_; }
    double addedRounding() const { return addedRounding_; }

    /// The amount that the job states, or with `compute` the one that its items and invoice amount add up to
    /// (deposits and withdrawals have only the first). Computing applies the rules of VatSummary, so it may raise.
    double amount(bool compute) const;
    /// The document's rounding: that of the job's own rounding lines, or else the added one.
    double effectiveTotal() const;
    /// How far the computed amount lies from the stated one (for an invoice payment: from the invoice's amount).
    double roundingDifference() const;

    /// The attributes of the request's ReceiptData element. Raises the errors of VatSummary, and -1112 when an
    /// attribute that the type requires has no value.
    Attributes vatAttributes(bool vatPayer) const;
    /// Appends an element for each item but the rounding lines, if the type lists items. Refuses an incomplete one.
    void writeItems(pugi::xml_node parent, bool vatPayer) const;

    /// Each hands one attribute of a stored request to its setter, and does nothing when it is absent.
    ReceiptData& readReceiptType(pugi::xml_attribute attribute);
    ReceiptData& readReceiptNumber(pugi::xml_attribute attribute);
    ReceiptData& readParagonNumber(pugi::xml_attribute attribute);
    ReceiptData& readInvoiceNumber(pugi::xml_attribute attribute);
    ReceiptData& readCustomerId(pugi::xml_attribute attribute);
    ReceiptData& readCustomerIdType(pugi::xml_attribute attribute);
    ReceiptData& readIssueDate(pugi::xml_attribute attribute);
    ReceiptData& readCreateDate(pugi::xml_attribute attribute);
    ReceiptData& readAmount(pugi::xml_attribute attribute);
    ReceiptData& readSendingCount(pugi::xml_attribute attribute);
    ReceiptData& readBasicVatAmount(pugi::xml_attribute attribute) { return readVat(kBasicLevel, attribute); }
    ReceiptData& readReducedVatAmount(pugi::xml_attribute attribute) { return readVat(kReducedLevel, attribute); }
    ReceiptData& readVatAmount3(pugi::xml_attribute attribute) { return readVat(kThirdLevel, attribute); }
    ReceiptData& readVatAmount1O(pugi::xml_attribute attribute) { return readVat(kFormerBasicLevel, attribute); }
    ReceiptData& readVatAmount2O(pugi::xml_attribute attribute) { return readVat(kFormerReducedLevel, attribute); }
    ReceiptData& readVatAmount3O(pugi::xml_attribute attribute) { return readVat(kFormerThirdLevel, attribute); }
    ReceiptData& readTaxBaseBasic(pugi::xml_attribute attribute) { return readBase(kBasicLevel, attribute); }
    ReceiptData& readTaxBaseReduced(pugi::xml_attribute attribute) { return readBase(kReducedLevel, attribute); }
    ReceiptData& readTaxFreeAmount(pugi::xml_attribute attribute) { return readBase(kTaxFreeLevel, attribute); }
    ReceiptData& readTaxBase3(pugi::xml_attribute attribute) { return readBase(kThirdLevel, attribute); }
    ReceiptData& readTaxBase1O(pugi::xml_attribute attribute) { return readBase(kFormerBasicLevel, attribute); }
    ReceiptData& readTaxBase2O(pugi::xml_attribute attribute) { return readBase(kFormerReducedLevel, attribute); }
    ReceiptData& readTaxBase3O(pugi::xml_attribute attribute) { return readBase(kFormerThirdLevel, attribute); }

private:
    ReceiptData& readVat(VatLevel level, pugi::xml_attribute attribute);
    ReceiptData& readBase(VatLevel level, pugi::xml_attribute attribute);

    ReceiptType receiptType_ = ReceiptType::None;
    CustomerIdType customerIdType_ = CustomerIdType::None;
    std::uint32_t receiptNumber_ = 1;
    std::uint32_t paragonNumber_ = 0;
    bool paragon_ = false;
    int sendingCount_ = 1;
    std::string issueDate_;
    std::string createDate_;
    std::string invoiceNumber_;
    std::string customerId_;
    std::string email_;
    std::string okp_;
    std::string extraText_;
    double amount_ = 0;
    double invoiceAmount_ = 0;
    double roundingLinesTotal_ = 0;
    double addedRounding_ = 0;
    Payments payments_{};
    StoredVatAmounts storedVatAmounts_;
    std::vector<ReceiptItem> items_;
};

/// Keeps only the ASCII letters and digits.
std::string filterCustomerId(std::string_view id);

/// Whether a request would hold the same of both: its ReceiptData element's attributes and its items.
bool registersAlike(const ReceiptData& one, const ReceiptData& other, bool vatPayer);

}  // namespace nolta::EKasa
