/*
 * Reads the records that start with ESC: document kind, items, total and payments. The first kind
 * record fixes how signs, titles and totals are handled from then on. Items write a marked line
 * and add to turnover_, so they have to come before the total, which draws the recapitulation and
 * the amount due from it. The total also opens the list of tenders, to which later payment records
 * add their lines.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "foundation/constants.h"
#include "foundation/escape_codes.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "intake/conversion/amount_text.h"
#include "intake/conversion/job_conversion.h"
#include "intake/job_language.h"

namespace nolta::qm3100::dal {
namespace {

// Both titles are five letters with four blanks between them. At a line width of 40, cashTitle
// puts (40 - 9) / 2 = 15 blanks in front.
constexpr int kCashTitleWidth = 9;

/// A seller who is no VAT payer sells everything tax-free.
char taxFreeKind(char kind)
{
    // '2' becomes '3' and '5' becomes '6', so a sale stays apart from a correction; kinds such as
    // '7' and '8' pass unchanged.
    if (isOneOf(kind, "12G"))
        return '3';
    return isOneOf(kind, "45H") ? '6' : kind;
}

/// Corrections and deductions name the receipt that they refer to.
bool wantsUidLine(std::string_view code)
{
    return code[2] == 'O' || isOneOf(code[0], "456H");
}

}  // namespace

void JobConversion::readEscapeRecord(char letter)
{
    if (isDigit(letter) || letter == 'G' || letter == 'H')
        return readItem(letter);

    switch (letter) {
    case 'V':
        return setDocumentKind(DocumentKind::Deposit);
    case 'v':
        return setDocumentKind(DocumentKind::Withdrawal);
    case 'b':
        return setDocumentKind(DocumentKind::Receipt);
    case 'B':
        return setDocumentKind(DocumentKind::InvoicePayment);
    case 'N':
        return setDocumentKind(DocumentKind::Void);
    case 'k':
        return readTotal();
    case 'P':
        return readPayment();
    case 'e':
    case 'n':
        return;
    default:  // A command for the printer.
        output_ += kEsc;
        // The letter goes through readCharacter again, right behind the ESC just written.
        job_.putBack();
    }
}

void JobConversion::setDocumentKind(DocumentKind kind)
{
    // The first kind wins; a later record changes neither the kind nor documentStart_, at which
    // run() cuts the output in two.
    if (documentKind_ != DocumentKind::None)
        return;
    documentKind_ = kind;
    documentStart_ = output_.size();
}

std::string JobConversion::cashTitle() const
{
    if (!movesCash())
        return {};
    const std::string title = utf8ToCp852(documentKind_ == DocumentKind::Deposit ? "V K L A D" : "V Ý B E R");
    return fmt::format("{}{}{}\r\n{}{}\r\n", repeatChar((settings_.lineWidth - kCashTitleWidth) / 2, ' '),
                       settings_.textUnlessTestMode(kEscEmphasisOn), title,
                       settings_.textUnlessTestMode(kEscEmphasisOff), repeatChar(settings_.lineWidth, '-'));
}

void JobConversion::readItem(char kind)
{
    // With too little left for a code the record is dropped, and what remains is read as ordinary
    // text.
    if (job_.rest().size() < kItemCodeSize - 1)
        return;
    const std::string code = readItemCode(kind);
    const ItemBinding binding = itemBinding(code);
    const auto line = job_.takeLine();
    // A last item without a line end takes the whole rest of the job as its amount.
    const std::string_view amount = line ? *line : job_.take(std::string_view::npos);
    // The sign in the text does not count, so it is removed here, and the code is passed along
    // with the bare amount.
    turnover_.addItem(code, std::abs(parseDouble(amount)));

    appendMark(binding);
    output_ += binding.positive ? withoutMinus(amount) : withMinus(amount);
    output_ += "\r\n";
    if (code == "3NNP")
        output_ += utf8ToCp852("Prenesenie daňovej povinnosti\r\n");
    appendPendingLines(code);
}

std::string JobConversion::readItemCode(char kind)
{
    std::string code{paragonState_ == ParagonState::NonPayer ? taxFreeKind(kind) : kind};
    code += job_.take(kItemCodeSize - 1);
    // Blanks stand for 'N' in a code: "3  P" is looked up as "3NNP".
    std::ranges::replace(code, ' ', 'N');
    // Has to follow taxFreeKind, so that a non-payer's "1NNR" turns into "3NNR" and then into
    // "3NNN".
    if (isOneOf(code.front(), "36") && code.back() == 'R')
        code.back() = 'N';
    return code;
}

void JobConversion::appendMark(ItemBinding binding)
{
    // Blanks keep the amounts in their column. No position is recorded, so blankMarks never visits
    // them.
    if (paragonState_ == ParagonState::NonPayer && binding.group != ItemGroup::Invoice) {
        output_.append(kItemMarkSize, ' ');
        return;
    }
    // Taken before the mark is appended, so that it points at the mark's first character.
    markPositions_.push_back(output_.size());
    output_ += itemMark(binding, settings_.vatRates);
}

void JobConversion::appendPendingLines(std::string_view code)
{
    const auto append = [this](std::string_view label, std::string& pending, bool wanted) {
        if (wanted && !pending.empty())
            output_ += fmt::format("{}{}\r\n", label, pending);
        // Cleared even when not printed; otherwise the text would turn up under a later item that
        // it does not belong to.
        pending.clear();
    };
    append("UID:", pendingUid_, wantsUidLine(code));
    append("", pendingVoucherText_, wantsSecondLine(code));
    append("", pendingSellerId_, listsItems());
}

/// A voucher is followed by its number.
bool JobConversion::wantsSecondLine(std::string_view code) const
{
    return code[1] == 'D' && listsItems();
}

void JobConversion::readTotal()
{
    const auto amount = job_.takeLine();
    if (!amount) {
        output_ += kEsck;
        return;
    }
    output_ += separatorLine();
    appendTotalLine(*amount);
    // A state still Unknown, from a job without a reference, gets no recapitulation either.
    const bool withRecapitulation = paragonState_ == ParagonState::VatPayer && listsItems();
    appendRecapitulation(withRecapitulation, !job_.paymentRecordFollows());
}

void JobConversion::appendTotalLine(std::string_view amount)
{
    std::string text(amount);
    if (documentKind_ == DocumentKind::Withdrawal)
        text = withMinus(amount);
    else if (documentKind_ == DocumentKind::Deposit)
        text = withoutMinus(amount);

    // "  12.50 EUR" is stored as "12.50". The printed line is made from this stored text, so the
    // paper and Printout::totals agree.
    totals_.emplace_back(stripTrailingNonDigits(trimWhitespace(text)));
    output_.append(codeUnlessVoid('B')).append(codeUnlessVoid('H'));
    output_ += amountLine(settings_.sumText, totals_.back(), settings_.sumLineWidth);
    output_ += codeUnlessVoid('N');
}

void JobConversion::appendRecapitulation(bool withRecapitulation, bool noPaymentRecords)
{
    // Goes in before the turnover is asked for anything, so that the questions below and amountDue
    // see it.
    turnover_.addCashRounding(tenders_.cashRounding);
    const bool showRows = !turnover_.isPaidByVouchers();
    // Only noted here. The item lines are already in output_, and blankMarks goes back to them
    // once the whole job is read.
    blankedMarks_ = showRows ? std::set<std::string>() : turnover_.marksToBlank();
    if (withRecapitulation && showRows)
        output_ += turnover_.recapitulation(settings_.lineWidth);
    output_ += separatorLine();
    // Deposits and withdrawals get no tender heading; readPayment relies on this when it decides
    // what was printed already.
    if (movesCash())
        return;

    constexpr std::string_view kHeading = "-- ROZPIS PLATIDIEL ";
    output_ +=
        fmt::format("{}{}\r\n", kHeading, repeatChar(settings_.lineWidth - static_cast<int>(kHeading.size()), '-'));
    if (noPaymentRecords || computesRoundingTender())
        appendRoundingTender();
}

void JobConversion::appendRoundingTender()
{
    // A reference into tenders_, so the amount worked out here also leaves run() in
    // Printout::tenderAmounts.
    double& amount = tenders_.tenderAmounts[settings_.roundingTender];
    // The rounding tender takes what the others leave: with 20.00 due and 5.00 in other tenders it
    // becomes 15.00.
    if (settings_.calcCash)
        amount = roundToCents(turnover_.amountDue()) - tenders_.otherTendersTotal;
    // Subtracting doubles can leave a residue, as 0.3 - 0.1 gives 0.19999999999999998, so the
    // difference is rounded once more.
    amount = roundToCents(amount);
    if (isZero(amount))
        amount = 0;
    else
        output_ +=
            amountLine(settings_.tenderLabel(settings_.roundingTender), amountField(amount, 10), settings_.lineWidth);
}

void JobConversion::readPayment()
{
    const char digit = job_.next();
    // After any other character no line is taken, and the text behind it is read on as usual.
    const auto line = isOneOf(digit, kTenderDigits) ? job_.takeLine() : std::nullopt;
    if (!line)
        return;

    std::string amount(stripTrailingNonDigits(*line));
    if (documentKind_ == DocumentKind::Withdrawal)
        amount = forceNegative(amount);
    else if (documentKind_ == DocumentKind::Deposit)
        amount = withoutMinus(amount);

    const int tender = digit - '0';
    // appendRoundingTender has dealt with this tender under the heading, and its record would
    // print it twice. When cash is moved there was no heading, so the record does print.
    const bool printedUnderHeading = !movesCash() && tender == settings_.roundingTender && computesRoundingTender();
    if (parseDouble(amount) != 0 && !printedUnderHeading)
        output_ += amountLine(settings_.tenderLabel(tender), amount, settings_.lineWidth);
}

bool JobConversion::computesRoundingTender() const
{
    return settings_.calcCash || !isZero(tenders_.cashRounding);
}

std::string JobConversion::separatorLine() const
{
    const std::string dashes = repeatChar((settings_.lineWidth - static_cast<int>(kCareMessageMarker.size())) / 2, '-');
    return fmt::format("{}{}{}{}{}\r\n", settings_.textUnlessTestMode(kEscEmphasisOn), dashes, kCareMessageMarker,
                       dashes, settings_.textUnlessTestMode(kEscEmphasisOff));
}

}  // namespace nolta::qm3100::dal
