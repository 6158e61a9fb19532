/*
 * Cuts item records out of a job and turns their text into a `ReceiptItem`. `readEscItemText`
 * copies from the current position through the item code line, and `EscItemParser` then walks that
 * copy in its constructor, sending caret fields and the item code to separate readers. The sign is
 * applied only after the walk, because the code decides it while the amounts come from elsewhere
 * in the record. The item is handed out unvalidated, so callers validate it before they add it.
 */
#include "intake/readers/esc_item_parser.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ekasa/model/vat_codes.h"
#include "foundation/constants.h"
#include "foundation/errors.h"
#include "foundation/escape_codes.h"
#include "foundation/text.h"
#include "intake/job_language.h"
#include "intake/readers/arguments.h"

namespace nolta::EKasa {
namespace {

constexpr short kInvalidSellerIdTag = -129;
constexpr short kFillerTooLong = -552;

constexpr std::size_t kMaxFillerSize = 17;

/// The fields that an item may hold only once, each with its refusal in UTF-8.
constexpr std::pair<char, std::string_view> kSingleFields[] = {
    {'D', "Položka môže obsahovať len jedno meno"},     {'J', "Položka môže obsahovať len jednu cenu"},
    {'Q', "Položka môže obsahovať len jedno množstvo"}, {'R', "Položka môže obsahovať len jedno RRI"},
    {'V', "Položka môže obsahovať len jeden voucher"},  {'S', "Položka môže obsahovať len jeden sellerId"},
};

bool opensItemCode(char c, char next)
{
    return c == kEsc && isOneOf(next, kItemKindLetters);
}

// Called right behind "^Q". Leaves out a minus sign that comes before the first digit, so "^Q-2"
// is copied as "^Q2". It stops at a caret too, so that a quantity without digits does not reach
// into the next field.
void copyUpToQuantity(JobStream& job, std::string& record)
{
    while (!job.atEnd()) {
        const char c = job.next();
        if (c == '-')
            return;
        record += c;
        if (c == '^' || isDigit(c))
            return;
    }
}

}  // namespace

EscItemParser::EscItemParser(std::string_view itemText) : itemStream_(itemText)
{
    parse();
}

void EscItemParser::parse()
{
    while (!itemStream_.atEnd()) {
        const char c = itemStream_.next();
        if (opensItemCode(c, itemStream_.peek()))
            readItemCode();
        else if (c == '^' && isOneOf(itemStream_.peek(), kSevenLetterSet))
            readField(itemStream_.next());
    }
    applySign();
}

void EscItemParser::readItemCode()
{
    std::string code(itemStream_.take(kItemCodeSize));
    // A space counts as 'N', so both spellings of a code find the same table entry.
    std::ranges::replace(code, ' ', 'N');
    // A code cut short by the end of the text is not applied.
    if (code.size() == kItemCodeSize)
        applyItemCode(code);
}

void EscItemParser::applyItemCode(const std::string& code)
{
    const auto type = kItemTypeByEscCode.find(code);
    if (type == kItemTypeByEscCode.end())
        throw FmException(errc::kForbiddenSequence, "Sekvencia: " + code + " nie je v zozname sekvencií"_cp1250);
    item_.checkType(type->second);
    if (const auto found = kSpecialRegulationByEscCode.find(code); found != kSpecialRegulationByEscCode.end())
        item_.setSpecialRegulation(found->second);
    // Only remembered here: the price is read below, and a unit price may still follow in a later
    // field.
    negative_ = readNegativeFlag(code);

    skipFiller();
    item_.setPrice(readJobNumber(itemStream_));
    applyVatCode(code);
}

void EscItemParser::applyVatCode(const std::string& code)
{
    // A code without a VAT level leaves the rate untouched, but is itself still stored.
    if (const std::optional<VatLevel> level = vatLevelOfCode(code))
        item_.setVatRate(*level);
    item_.setVatCode(code);
}

void EscItemParser::skipFiller()
{
    // Takes what stands before the first digit or minus sign, so that the price is read from
    // there. A filler of 17 characters passes and one of 18 is refused.
    const std::string_view filler = itemStream_.take(itemStream_.rest().find_first_of("-0123456789"));
    if (filler.size() > kMaxFillerSize)
        throw FmException(kFillerTooLong, "Maximum allowed free length exceeded");
}

void EscItemParser::readField(char letter)
{
    // Comes before the argument is read, so a repeated field is refused whatever its value. 'M' is
    // not among the single fields and may occur again.
    refuseRepeatedField(letter);
    switch (letter) {
    case 'D':
        item_.setName(readJobText(itemStream_));
        break;
    case 'J':
        item_.setUnitPrice(readJobNumber(itemStream_));
        break;
    case 'Q':
        item_.setQuantity(readJobNumber(itemStream_));
        break;
    case 'R':
        item_.setReferenceReceiptId(readJobText(itemStream_));
        break;
    case 'V':
        item_.setVoucherNumber(readJobText(itemStream_));
        break;
    case 'S':
        readSellerId();
        break;
    case 'M':
        item_.setMText(readJobText(itemStream_));
        break;
    }
}

void EscItemParser::refuseRepeatedField(char letter)
{
    for (const auto& [field, refusal] : kSingleFields) {
        if (field != letter)
            continue;
        if (isOneOf(letter, fieldsSeen_))
            throw FmException(kRepeatedSequence, utf8ToCp1250(refusal));
        fieldsSeen_ += letter;
    }
}

void EscItemParser::readSellerId()
{
    // The digit for the kind stands directly before the text of the id.
    const char kind = itemStream_.next();
    if (kind != '1' && kind != '2')
        throw FmException(kInvalidSellerIdTag, "Invalid seller id tag");
    item_.setSellerIdType(kind == '1' ? SellerIdType::Dic : SellerIdType::IcDph);
    item_.setSellerId(readJobText(itemStream_));
}

void EscItemParser::applySign()
{
    // With a negative code, prices of 5 and -5 both become -5. If the price is zero, the unit
    // price carries the sign instead, and 3 becomes -3.
    if (item_.price() != 0)
        item_.setPrice(std::copysign(item_.price(), negative_ ? -1.0 : 1.0));
    else
        item_.setUnitPrice(negative_ ? -std::abs(item_.unitPrice()) : item_.unitPrice());
}

bool holdsItemCode(std::string_view text)
{
    // The predicate gets each pair of neighbouring characters, so a text of fewer than two holds
    // no code.
    return std::ranges::adjacent_find(text, opensItemCode) != text.end();
}

std::string readEscItemText(JobStream& job)
{
    std::string record;
    while (!job.atEnd()) {
        record += job.next();
        // The ESC is already in the record and the kind letter is only peeked at, so the rest of
        // the line completes the code. Without a code the record runs to the end of the job.
        if (opensItemCode(record.back(), job.peek()))
            return record.append(job.takeUntil('\n'));
        if (record.ends_with("^Q"))
            copyUpToQuantity(job, record);
    }
    return record;
}

void addItemFromJobText(ReceiptData& data, std::string_view jobText)
{
    JobStream job(jobText);
    data.appendItem(EscItemParser(readEscItemText(job)).item().validate());
}

}  // namespace nolta::EKasa
