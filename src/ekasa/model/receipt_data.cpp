/*
 * Collects the facts of one receipt through setters that return the object, so that calls can be
 * chained. Later calls depend on earlier ones: the type has to be known before the amount, whose
 * sign it decides, and an invoice number has to come before its rounding line. finish() checks the
 * rules that concern the receipt as a whole and returns a completed copy. The amount functions
 * then compare or combine what was stated with what the items add up to.
 */
#include "ekasa/model/receipt_data.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "ekasa/model/rules.h"
#include "ekasa/model/vat_summary.h"
#include "foundation/date_time.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "platform/code_page.h"

namespace nolta::EKasa {
namespace {

constexpr std::size_t kMaxItems = 500;
constexpr std::size_t kOkpLength = 44;
constexpr auto kInvoiceWithItems = "Nemôže byť faktúra a položky v jednom doklade";
constexpr auto kInvalidAmount = "Total amount is not valid";

bool isRoundingLine(const ReceiptItem& item)
{
    return item.type() == ItemType::Rounding;
}

ReceiptType paragonFormOf(ReceiptType type)
{
    if (type == ReceiptType::Receipt)
        return ReceiptType::ParagonReceipt;
    // Types without a paragon form, and those that already are one, come back unchanged.
    return type == ReceiptType::Invoice ? ReceiptType::ParagonInvoice : type;
}

void checkDeductions(const std::vector<ReceiptItem>& items)
{
    // Both sums are kept per VAT rate, so goods at one rate cannot cover a deduction at another.
    // Discounts and vouchers count as negative prices. Goods of 10.00 with a discount of -4.00
    // leave 6.00 and pass the first check, but a voucher of -7.00 then brings the rate to -1.00
    // and is refused.
    std::array<double, kVatLevelCount> discounted{};
    std::array<double, kVatLevelCount> vouchers{};
    for (const ReceiptItem& item : items) {
        if (item.type() == ItemType::Positive || item.type() == ItemType::Discount)
            discounted.at(item.vatRateCode()) += item.price();
        else if (item.type() == ItemType::Voucher)
            vouchers.at(item.vatRateCode()) += item.price();
    }
    if (settled(std::ranges::min(discounted)) < 0)
        throw FmException(kErrDiscountAboveGoods, "Hodnot tovaru musí byť väčšia alebo rovná ako zľava"_cp1250);
    for (VatLevel level = 0; level < kVatLevelCount; ++level) {
        if (settled(discounted[level] + vouchers[level]) < 0)
            throw FmException(kErrVoucherAboveGoods,
                              "Hodnota poukazu musí byť menšia alebo rovná ako suma položiek v danej DPH"_cp1250);
    }
}

}  // namespace

void ReceiptData::reset()
{
    // Everything not copied over here returns to its default, including the type, the items and
    // the amounts. As the paragon mark survives, types set later can still be turned into their
    // paragon form.
    ReceiptData empty;
    empty.storedVatAmounts_ = storedVatAmounts_;
    empty.sendingCount_ = sendingCount_;
    empty.paragon_ = paragon_;
    *this = std::move(empty);
}

ReceiptData& ReceiptData::setReceiptType(ReceiptType type)
{
    // The type is converted only while the one held so far is not a paragon type; after that a new
    // type is stored as given.
    return storeReceiptType(paragon_ && !isParagon(receiptType_) ? paragonFormOf(type) : type);
}

ReceiptData& ReceiptData::storeReceiptType(ReceiptType type)
{
    receiptType_ = type;
    return *this;
}

ReceiptData& ReceiptData::setReceiptNumber(std::uint32_t number)
{
    requireValid(number != 0, "Receipt number is not valid");
    receiptNumber_ = number;
    return *this;
}

ReceiptData& ReceiptData::setParagonNumber(std::uint32_t number)
{
    if (number == 0)
        throw FmException(kErrParagonNumber, "Paragon number is not valid");
    paragonNumber_ = number;
    // The mark has to be set before the type is stored again, because setReceiptType() reads it to
    // turn a Receipt into a ParagonReceipt.
    paragon_ = true;
    return setReceiptType(receiptType_);
}

ReceiptData& ReceiptData::setInvoiceNumber(std::string_view number)
{
    requireValid(hasLengthUpTo(number, kMaxIdLength), "Invoice number is not valid");
    requireValid(items_.empty(), kInvoiceWithItems);
    invoiceNumber_ = number;
    return *this;
}

ReceiptData& ReceiptData::setCustomerId(std::string_view id)
{
    requireValid(hasLengthUpTo(id, kMaxIdLength), "CustomerId is not valid");
    customerId_ = id;
    return *this;
}

ReceiptData& ReceiptData::setCustomerIdType(CustomerIdType type)
{
    customerIdType_ = type;
    return *this;
}

ReceiptData& ReceiptData::setIssueDate(std::string_view timestamp)
{
    issueDate_ = timestamp;
    return *this;
}

ReceiptData& ReceiptData::setCreateDate(std::string_view timestamp)
{
    createDate_ = timestamp;
    return *this;
}

ReceiptData& ReceiptData::setEmail(std::string_view address)
{
    email_ = address;
    return *this;
}

ReceiptData& ReceiptData::setExtraText(std::string_view text)
{
    extraText_ = text;
    return *this;
}

ReceiptData& ReceiptData::setOkp(std::string_view okp)
{
    // A text of any other length is passed over without an error, and the earlier value stays.
    if (okp.size() == kOkpLength)
        okp_ = okp;
    return *this;
}

ReceiptData& ReceiptData::setSendingCount(int count)
{
    sendingCount_ = count;
    return *this;
}

ReceiptData& ReceiptData::setAmount(double amount)
{
    requireValid(isValidAmount(amount), kInvalidAmount);
    // The sign follows the type held at this moment: 50 is stored as -50 for a withdrawal, and -50
    // as 50 for a deposit. Other types keep the sign they are given.
    if (receiptType_ == ReceiptType::Withdrawal)
        amount_ = -std::abs(amount);
    else
        amount_ = receiptType_ == ReceiptType::Deposit ? std::abs(amount) : amount;
    return *this;
}

ReceiptData& ReceiptData::setInvoiceAmount(double amount)
{
    requireValid(isValidAmount(amount), kInvalidAmount);
    invoiceAmount_ = amount;
    return *this;
}

ReceiptData& ReceiptData::addLevelAmount(std::size_t index, double amount)
{
    // Adds to what is there, so repeated payments at one index accumulate. An index out of range
    // raises std::out_of_range.
    payments_.at(index) += amount;
    return *this;
}

ReceiptData& ReceiptData::addItem(const ReceiptItem& item)
{
    // Beside an invoice number one rounding line is allowed, and only as the first item.
    requireValid(invoiceNumber_.empty() || (items_.empty() && isRoundingLine(item)), kInvoiceWithItems);
    // Tested before the item is added, so the 500th still fits and the 501st is refused.
    requireValid(items_.size() < kMaxItems, "Maximálny počet položiek nesmie presahovať 500");
    appendItem(item);
    return *this;
}

ReceiptData ReceiptData::finish() const
{
    // all_of is true for an empty list, so this refuses a receipt without items as well as one
    // with nothing but rounding lines.
    if (listsItems(receiptType_) && std::ranges::all_of(items_, isRoundingLine))
        throw FmException(kErrNoItems, "Bloček musí obsahovať minimálne jednu položku"_cp1250);
    checkDeductions(items_);

    ReceiptData finished = *this;
    if (issueDate_.empty())
        finished.issueDate_ = createDate_;
    // Starts from zero, so finishing a finished copy again does not count the rounding lines
    // twice.
    finished.roundingLinesTotal_ = 0;
    for (const ReceiptItem& item : items_) {
        if (isRoundingLine(item))
            finished.roundingLinesTotal_ += item.price();
    }
    return finished;
}

std::tm ReceiptData::createDateIso() const
{
    return parseDateTime(createDate_);
}

double ReceiptData::amount(bool compute) const
{
    // A type that neither lists items nor pays an invoice has nothing to add up, so its stated
    // amount is given even when a computed one is asked for.
    if (!compute || !(listsItems(receiptType_) || paysInvoice(receiptType_)))
        return settled(amount_);
    const double sum = VatSummary(items_, false).total() + (paysInvoice(receiptType_) ? invoiceAmount_ : 0);
    // Prices may hold fractions of a cent, and the added rounding was worked out from their rounded sum.
    return settled(roundToCents(sum - addedRounding_) + addedRounding_);
}

double ReceiptData::effectiveTotal() const
{
    // Rounding lines among the items take precedence; the added rounding counts when they come to
    // nothing. Their total is filled in by finish(), so this is meant for the finished copy.
    return settled(roundingLinesTotal_) != 0 ? roundingLinesTotal_ : addedRounding_;
}

double ReceiptData::roundingDifference() const
{
    const double stated = paysInvoice(receiptType_) ? invoiceAmount_ : amount_;
    // Magnitudes are compared, so the sign plays no part: 10.00 stated against 10.02 computed
    // gives 0.02.
    return settled(std::abs(std::abs(stated) - std::abs(amount(true))));
}

std::string filterCustomerId(std::string_view id)
{
    std::string kept;
    // Each byte is tested as a text of length one. Those outside the allowed ranges are dropped
    // and the rest keep their order, so the result can be empty.
    std::ranges::copy_if(id, std::back_inserter(kept), [](char c) {
        return matchesCharRanges({&c, 1}, kIdCharacters);
    });
    return kept;
}

}  // namespace nolta::EKasa
