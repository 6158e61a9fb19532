/*
 * Reads the codes that start with '^'. Each handler takes its argument from job_ and either
 * appends to output_ at once or sets state for later: the filter, the paragon state, the lines
 * waiting for the next item and the document lines under the header. Order in the job matters: ^t
 * decides how a following ^P or ^N reads its field, and the kind record must come earlier for the
 * cash title and the customer line to follow it.
 */
#include <array>

#include <fmt/format.h>

#include "foundation/errors.h"
#include "foundation/escape_codes.h"
#include "foundation/text.h"
#include "intake/conversion/amount_text.h"
#include "intake/conversion/document_date.h"
#include "intake/conversion/job_conversion.h"
#include "intake/conversion/printer_codes.h"
#include "platform/code_page.h"

namespace nolta::qm3100::dal {
namespace {

/// A paragon is "YYYYMMDDhhmmssNNNNN".
constexpr std::size_t kParagonSize = 19;

/// For the digits '1' to '4' of ^c; in UTF-8.
constexpr std::array<std::string_view, 4> kCustomerLabels = {
    "Odberateľ IČO:", "Odberateľ DIČ:", "Odberateľ IČ DPH:", "Odberateľ INÉ:"};

/// A quantity and its unit may share one "^k", as in "^Q1^M x^k".
std::string quantityText(std::string_view argument)
{
    return replaceAll(withoutMinus(argument), "^M", "");
}

}  // namespace

void JobConversion::readCaretCode(char letter)
{
    switch (letter) {
    case 'D':
    case 'k':
        controlFilter_ = letter == 'D';
        break;
    case 't':
        paragonTimestampMode_ = true;
        break;
    // Taken without any output; in the default branch they would go to readControlCode.
    case 'J':
    case 'M':
    case 'O':
    case 'U':
        break;
    case 'I':
        output_ += utf8ToCp852("\r\nÚhrada faktúry číslo:");
        break;
    case 'B':
    case 'H':
    case 'Z':
        output_ += codeUnlessVoid(letter);
        break;
    case 'N':
        return readNormalFontOrReference();
    case 'P':
        return readReferenceOrParagon();
    case 'c':
        return readCustomerId();
    case 'S':
        return readSellerId();
    case 'Q':
    case 'R':
    case 'V':
    case 'n':
    case 'b':
    case 'e':
        return readTextArgument(letter);
    default:
        output_ += readControlCode(letter, job_);
    }
}

void JobConversion::readTextArgument(char letter)
{
    // The others leave their "^k" to be read as a code, so that it also ends an open ^D.
    const auto text = letter == 'b' || letter == 'e' ? job_.takeArgumentAndTerminator() : job_.takeArgument();
    if (!text)
        return;

    // ^n and ^e match no branch: their argument is consumed so that it does not get printed as
    // text.
    if (letter == 'Q')
        output_ += quantityText(*text);
    else if (letter == 'b')
        output_ += translateBarcodes(*text);
    else if (letter == 'R')
        pendingUid_ = *text;
    else if (letter == 'V')
        pendingVoucherText_ = utf8ToCp852("Úhrada poukazom č.").append(*text);
}

void JobConversion::readNormalFontOrReference()
{
    // ^N has two meanings. While the paragon state is unknown it introduces the reference of a
    // seller who is no VAT payer; after that it only switches the font.
    if (paragonState_ != ParagonState::Unknown) {
        output_ += settings_.code('N');
        return;
    }
    // Set before the reference is read, because readDocumentReference turns a state that is still
    // Unknown into VatPayer.
    paragonState_ = ParagonState::NonPayer;
    readReferenceOrParagon();
}

void JobConversion::readReferenceOrParagon()
{
    if (paragonTimestampMode_)
        readParagon();
    else
        readDocumentReference();
}

void JobConversion::readParagon()
{
    // More than the field itself must be left in the job. Otherwise nothing is taken, and the
    // characters are read on as ordinary text.
    if (job_.rest().size() <= kParagonSize)
        return;
    const std::string_view field = job_.take(kParagonSize);
    // "2024031514300500012" prints as "Paragon: 2024.03.15. 14:30:05 00012".
    output_ +=
        fmt::format("Paragon: {}.{}.{}. {}:{}:{} {}\r\n", field.substr(0, 4), field.substr(4, 2), field.substr(6, 2),
                    field.substr(8, 2), field.substr(10, 2), field.substr(12, 2), field.substr(14));
}

void JobConversion::readDocumentReference()
{
    if (job_.rest().size() <= kDocumentReferenceSize)
        return;
    if (paragonState_ == ParagonState::Unknown)
        paragonState_ = ParagonState::VatPayer;

    const std::string_view reference = job_.take(kDocumentReferenceSize);
    // Kept apart from output_, since documentText puts these lines above everything that the job
    // prints.
    documentLines_.push_back(documentLine(reference));
    // The 16 columns are the 11 of the reference, two blanks and the three closing dashes; a line
    // width of 40 leaves 24 dashes in front.
    output_ += fmt::format("{} {} ---\r\n{}{}", repeatChar(settings_.lineWidth - 16, '-'), reference, cashTitle(),
                           settings_.textUnlessTestMode(kEscEmphasisOff));
}

std::string JobConversion::documentLine(std::string_view reference) const
{
    // "24031500012" gives "Dokl:00012   Dátum:15.03.2024". The time is cut from issueDate_
    // instead, at characters 11 to 15; an issue date shorter than 11 characters makes substr throw
    // std::out_of_range.
    const auto [date, number] = parseDocumentDate(reference);
    const std::string line = fmt::format("\rDokl:{:05}   Dátum:{:02}.{:02}.{}  Čas:{}\r\n", number, date.tm_mday,
                                         date.tm_mon + 1, date.tm_year + 1900, issueDate_.substr(11, 5));
    return utf8ToCp852(documentKind_ == DocumentKind::Void ? line : line + kEscEmphasisOn);
}

void JobConversion::readCustomerId()
{
    const std::string_view digit = job_.take(1);
    if (digit < "1" || digit > "4") {
        output_.append("^c").append(digit);
        return;
    }
    const auto id = job_.takeArgument();
    if (!id)
        return;
    // The id has been consumed by now, printed or not. The first one with an argument also uses up
    // the only customer line, even in a deposit, where nothing is printed.
    if (!customerLineDone_ && !movesCash() && documentKind_ != DocumentKind::Void)
        output_ += utf8ToCp852(kCustomerLabels.at(static_cast<std::size_t>(digit.front() - '1'))).append(*id);
    customerLineDone_ = true;
}

void JobConversion::readSellerId()
{
    if (job_.atEnd()) {
        output_ += "^S";
        return;
    }
    const char digit = job_.next();
    if (digit != '1' && digit != '2')
        throw FmException(errc::kForbiddenSequence, "^S neúplná sekvencia"_cp1250);
    // Appended, not assigned: ^S1 and ^S2 ahead of the same item share one line. Without an
    // argument the label stands alone.
    pendingSellerId_ += utf8ToCp852(digit == '1' ? "DIČ:" : "IČ DPH:");
    pendingSellerId_ += job_.takeArgument().value_or("");
}

}  // namespace nolta::qm3100::dal
