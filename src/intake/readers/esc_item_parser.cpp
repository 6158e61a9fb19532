#include "intake/readers/esc_item_parser.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ekasa/model/vat_codes.h"
#include "foundation/constants.h"
#include "foundation/errors.h"
#include "foundation/escape_codes.h"
#include "foundation/text.h"
#include "intake/job_errors.h"

namespace nolta::EKasa {
namespace {

constexpr short kInvalidSellerIdTag = -129;
constexpr short kFillerTooLong = -552;

constexpr std::size_t kItemCodeSize = 4;
constexpr std::size_t kMaxFillerSize = 17;

/// The fields that an item may hold only once, each with its refusal in UTF-8.
constexpr std::pair<char, std::string_view> kSingleFields[] = {
    {'D', "Položka môže obsahovať len jedno meno"},     {'J', "Položka môže obsahovať len jednu cenu"},
    {'Q', "Položka môže obsahovať len jedno množstvo"}, {'R', "Položka môže obsahovať len jedno RRI"},
    {'V', "Položka môže obsahovať len jeden voucher"},  {'S', "Položka môže obsahovať len jeden sellerId"},
};

bool isItemKindLetter(std::optional<char> letter)
{
    return letter && kItemKindLetters.find(*letter) != std::string_view::npos;
}

/// Sales are positive and all other kinds negative; a correction reverses either.
bool readNegativeFlag(std::string_view code)
{
    return (code[1] == 'N') == (code[2] == 'O');
}

void copyUpToQuantity(JobStream& job, std::string& record)
{
    for (std::optional<char> c = job.get(); c && c != '-'; c = job.get()) {
        record += *c;
        if (c == '^' || isDigit(*c))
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
    while (const std::optional<char> c = itemStream_.get()) {
        const std::optional<char> next = itemStream_.peek();
        if (c == kEsc && isItemKindLetter(next))
            readItemCode();
        else if (c == '^' && next && isItemFieldLetter(*next))
            readField(*itemStream_.get());
    }
    applySign();
}

void EscItemParser::readItemCode()
{
    std::string code(itemStream_.text().substr(itemStream_.position(), kItemCodeSize));
    itemStream_.seek(itemStream_.position() + code.size());
    std::ranges::replace(code, ' ', 'N');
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
    negative_ = readNegativeFlag(code);

    skipFiller();
    item_.setPrice(readJobNumber(itemStream_));
    if (const std::optional<VatLevel> level = vatLevelOfCode(code))
        item_.setVatRate(*level);
    item_.setVatCode(code);
}

void EscItemParser::skipFiller()
{
    const std::string_view rest = itemStream_.text().substr(itemStream_.position());
    const std::size_t fillerSize = std::min(rest.find_first_of("-0123456789"), rest.size());
    if (fillerSize > kMaxFillerSize)
        throw FmException(kFillerTooLong, "Maximum allowed free length exceeded");
    itemStream_.seek(itemStream_.position() + fillerSize);
}

void EscItemParser::readField(char letter)
{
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
        if (fieldsSeen_.find(letter) != std::string::npos)
            throw FmException(kRepeatedSequence, utf8ToCp1250(refusal));
        fieldsSeen_ += letter;
    }
}

void EscItemParser::readSellerId()
{
    const std::optional<char> kind = itemStream_.get();
    if (kind != '1' && kind != '2')
        throw FmException(kInvalidSellerIdTag, "Invalid seller id tag");
    item_.setSellerIdType(kind == '1' ? SellerIdType::Dic : SellerIdType::IcDph);
    item_.setSellerId(readJobText(itemStream_));
}

void EscItemParser::applySign()
{
    if (item_.price() != 0)
        item_.setPrice(std::copysign(item_.price(), negative_ ? -1.0 : 1.0));
    else
        item_.setUnitPrice(negative_ ? -std::abs(item_.unitPrice()) : item_.unitPrice());
}

bool isItemFieldLetter(char letter)
{
    return kSevenLetterSet.find(letter) != std::string_view::npos;
}

bool holdsItemCode(std::string_view text)
{
    const auto opensCode = [](char c, char next) { return c == kEsc && isItemKindLetter(next); };
    return std::ranges::adjacent_find(text, opensCode) != text.end();
}

std::string readEscItemText(JobStream& job)
{
    std::string record;
    while (const std::optional<char> c = job.get()) {
        record += *c;
        if (c == kEsc && isItemKindLetter(job.peek()))
            return record.append(job.getUntil('\n'));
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
