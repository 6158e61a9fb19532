/*
 * Walks a job from its start to its end and hands the ESC records and caret sequences it meets to
 * handlers, which fill one shared `receiptData_`. The handlers judge a record by what was read
 * before it: the document type so far, the flags of records already seen and the position against
 * `documentEnd_`. A type record must therefore come before a paragon, which is checked against it.
 * What can be known only after the whole walk, a missing total or a missing type, is checked by
 * `load` before it finishes the data.
 */
#include "intake/readers/esc_attributes_loader.h"

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include <fmt/core.h>

#include "ekasa/model/timestamp.h"
#include "foundation/constants.h"
#include "foundation/errors.h"
#include "foundation/escape_codes.h"
#include "foundation/text.h"
#include "intake/job_language.h"
#include "intake/job_sequence.h"
#include "intake/readers/arguments.h"
#include "intake/readers/esc_item_parser.h"
#include "platform/code_page.h"

namespace nolta::EKasa {
namespace {

constexpr short kBadParagon = -124;
constexpr short kMisplacedParagon = -126;
constexpr short kWrongSign = -503;
constexpr short kTotalMissing = -550;
constexpr short kNoInput = -1100;

const std::string kPaidInvoice = kEsc + std::string(kPaidInvoiceCode);
const std::string kCreditNote = kEsc + std::string(kCreditNoteCode);

std::optional<ReceiptType> documentType(char letter)
{
    constexpr std::pair<char, ReceiptType> kDocumentTypeLetters[] = {
        {'b', ReceiptType::Receipt},    {'B', ReceiptType::Invoice}, {'N', ReceiptType::Invalid},
        {'v', ReceiptType::Withdrawal}, {'V', ReceiptType::Deposit},
    };
    for (const auto& [typeLetter, type] : kDocumentTypeLetters) {
        if (typeLetter == letter)
            return type;
    }
    return std::nullopt;
}

/// A paragon is of the kind of its document record.
ReceiptType kindOf(ReceiptType type)
{
    if (!isParagon(type))
        return type;
    return paysInvoice(type) ? ReceiptType::Invoice : ReceiptType::Receipt;
}

/// Deposits and withdrawals sell nothing.
void refuseIfMovesCash(ReceiptType type)
{
    if (type == ReceiptType::Withdrawal || type == ReceiptType::Deposit)
        throw FmException(kWrongItemCode, "Nepovolena sekvencia v danom type dokladu");
}

std::size_t countOccurrences(std::string_view text, std::string_view pattern)
{
    std::size_t count = 0;
    // The search goes on behind the last match, so overlapping matches are not counted.
    for (auto at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, at + pattern.size()))
        ++count;
    return count;
}

/// Reads "YYYYMMDDhhmmss". Throws a standard exception for a field that is no number and for an impossible moment.
std::tm parseParagonTime(const std::string& text)
{
    // A text that ends before the field starts makes `substr` throw, and an empty field makes
    // `stoi` throw, so a short text needs no length check of its own.
    const auto field = [&](std::size_t at, std::size_t size) { return std::stoi(text.substr(at, size)); };
    const auto boundedField = [&](std::size_t at, std::size_t size, int min, int max) {
        const int value = field(at, size);
        if (value < min || value > max)
            throw std::out_of_range(text);
        return value;
    };
    const int year = boundedField(0, 4, 1, 9999);
    const int month = boundedField(4, 2, 1, 12);
    // Needs the year and month already checked above. It gives 29 for February 2024 and 28 for
    // February 2023, so "20230229" is refused.
    const auto lastDay = (std::chrono::year(year) / month / std::chrono::last).day();

    std::tm time{};
    // `std::tm` counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = boundedField(6, 2, 1, static_cast<int>(static_cast<unsigned>(lastDay)));
    time.tm_hour = boundedField(8, 2, 0, 23);
    time.tm_min = boundedField(10, 2, 0, 59);
    time.tm_sec = boundedField(12, 2, 0, 59);
    return time;
}

// The number is never negative, as `readParagonArgument` checks it before the conversion to
// unsigned.
struct Paragon {
    std::string issueDate;
    std::uint32_t number;
};

Paragon readParagonArgument(JobStream& job)
{
    constexpr std::size_t kTimeSize = 14;
    try {
        const std::string text = readJobText(job);
        // Everything behind the 14 time digits is the number: "2024022912300017" is 12:30:00 on 29
        // February 2024 and paragon 17. A negative number fails the condition and reaches the same
        // error as a malformed argument.
        if (const int number = std::stoi(text.substr(kTimeSize)); number >= 0)
            return {formatIsoDateTime(parseParagonTime(text)), static_cast<std::uint32_t>(number)};
    } catch (const std::exception&) {
        // The POS gets one error for whatever is wrong with the argument.
    }
    throw FmException(kBadParagon, "chyba v čísle paragonu"_cp1250);
}

}  // namespace

// `documentEnd_` is computed from the member, since `jobText` has been moved from by then. `text_`
// must stay declared before `documentEnd_` and `job_`, which are both initialised from it.
EscAttributesLoader::EscAttributesLoader(std::string jobText)
    : text_(std::move(jobText)), documentEnd_(qm3100::dal::findDocumentEnd(text_))
{}

// Returns the same stream that `load` reads with. Rewinding it also lets `load` run again, whereas
// reading from it first makes `load` refuse.
JobStream& EscAttributesLoader::jobStream()
{
    job_.seek(0);
    return job_;
}

std::unique_ptr<ReceiptData> EscAttributesLoader::load()
{
    // The position serves as the mark that the job was already read; there is no separate flag for
    // it.
    if (job_.position() > 0)
        throw FmException(kNoInput, "vstupný súbor neexisuje"_cp1250);
    if (contains(text_, kEscn))
        refuseSequence();

    // A run after a rewind must not inherit flags, items or values, not even those of a run that
    // ended in an exception.
    customerSeen_ = invoiceSeen_ = totalSeen_ = false;
    itemRecords_.clear();
    receiptData_ = {};
    readRecords();

    if (!totalSeen_) {
        throw FmException(kTotalMissing,
                          "Bloček neobsahuje sekvenciu s celkovou sumou, riadiacu sekvenciu, "
                          "ukoncenie riadku musi byt <CRLF>"_cp1250);
    }
    // Comes after the check of the total, so a job that lacks both is reported as lacking its
    // total.
    if (receiptData_.receiptType() == ReceiptType::None)
        refuseSequence();
    receiptData_.setCreateDate(ekasaTimestamp());
    return std::make_unique<ReceiptData>(receiptData_.finish());
}

void EscAttributesLoader::readRecords()
{
    // Bytes that start neither kind of record are passed over. The "^k" that `readJobText` leaves
    // unread also comes back through this loop, as a caret sequence of its own.
    while (!job_.atEnd()) {
        const char c = job_.next();
        if (c == '^')
            readCaretSequence(job_.next());
        else if (c == kEsc && job_.peek() != '^')
            readEscapeRecord(job_.next());
    }
}

void EscAttributesLoader::readEscapeRecord(char letter)
{
    if (const std::optional<ReceiptType> type = documentType(letter))
        setDocumentType(*type);
    else if (isPaymentSequence(letter))
        readPayment();
    else if (letter == 'k')
        readTotal();
    else if (letter == 'F')
        job_.takeUntil(kEtx);
}

// Item fields precede the item's code line, so the first field letter opens the whole item, and
// `readItem` consumes the others with it. Letters without a branch are ignored.
void EscAttributesLoader::readCaretSequence(char letter)
{
    if (isOneOf(letter, kSevenLetterSet))
        readItem();
    else if (letter == 'I')
        readInvoice();
    else if (letter == 'P')
        readParagon();
    else if (letter == 'c')
        readCustomerId();
    else if (letter == 'e')
        readEmail();
    else if (letter == 'n')
        readTransactionId();
}

void EscAttributesLoader::setDocumentType(ReceiptType type)
{
    const ReceiptType current = receiptData_.receiptType();
    // Repeating the type is harmless, even past the document end. `kindOf` makes a paragon count
    // as its plain kind here.
    if (type == kindOf(current))
        return;
    // One kind of document would be registered and another printed.
    if (current != ReceiptType::None)
        throw FmException(errc::kForbiddenSequence, "Doklad môže byť iba jedného druhu."_cp1250);
    if (job_.position() > documentEnd_)
        refuseSequence();
    // The total may have been read before the type record, so the amount is set once more under
    // the new type.
    receiptData_.setReceiptType(type).setAmount(receiptData_.amount(false));
}

bool EscAttributesLoader::isPaymentSequence(char letter) const
{
    // Only peeks, so that `readPayment` still finds the digit. ESC P without a tender digit is no
    // payment and is ignored.
    return letter == 'P' && isOneOf(job_.peek(), kTenderDigits);
}

void EscAttributesLoader::readPayment()
{
    // The digits count from 1 and the slots from 0: '1' fills slot 0.
    const auto slot = static_cast<std::size_t>(job_.next() - '1');
    receiptData_.addLevelAmount(slot, readJobNumber(job_));
}

void EscAttributesLoader::readTotal()
{
    if (std::exchange(totalSeen_, true))
        throw FmException(errc::kForbiddenSequence, "Sekvencia 'ESC k' použitá viackrát v doklade."_cp1250);
    receiptData_.setAmount(readJobNumber(job_));
}

void EscAttributesLoader::readItem()
{
    refuseIfMovesCash(receiptData_.receiptType());

    const std::size_t start = job_.position() - 2;  // The record begins with the caret code just read.
    job_.seek(start);
    // Starting again from the caret gives the parser the complete record, and leaves `job_` behind
    // the code line, where the main loop goes on.
    const std::string record = readEscItemText(job_);

    // A record may start inside the document and still take its item code from the text beyond it.
    // Such an item is refused, like one that starts there, because that text is never printed.
    // Reaching past the end without an item code there is allowed.
    const std::string_view readSoFar = std::string_view(text_).substr(0, job_.position());
    if (start >= documentEnd_ || (readSoFar.size() > documentEnd_ && holdsItemCode(readSoFar.substr(documentEnd_))))
        refuseSequence();
    receiptData_.addItem(EscItemParser(record).item().validate());
    // Recorded only after the item was parsed, validated and added, so the list has no entry for a
    // refused item.
    itemRecords_.emplace_back(start, job_.position());
}

void EscAttributesLoader::readParagon()
{
    // Read before the type is checked, so a malformed argument raises -124 even where a paragon is
    // not allowed at all.
    const Paragon paragon = readParagonArgument(job_);
    const ReceiptType type = receiptData_.receiptType();
    if (type != ReceiptType::Receipt && type != ReceiptType::Invoice)
        throw FmException(kMisplacedParagon, fmt::format("Paragon sequence on type: {}", kReceiptTypeNames.name(type)));
    receiptData_.setIssueDate(paragon.issueDate).setParagonNumber(paragon.number);
}

void EscAttributesLoader::readInvoice()
{
    if (!paysInvoice(receiptData_.receiptType()))
        throw FmException(errc::kForbiddenSequence, "Sekvencia ^I použitá v nesprávnom type dokladu."_cp1250);
    if (std::exchange(invoiceSeen_, true))
        throw FmException(kRepeatedSequence, "Sekvencia ^I použitá viacnásobne v tom istom doklade."_cp1250);
    receiptData_.setInvoiceNumber(readJobText(job_));
    // The amount does not follow the invoice number; it is looked up in the item code line of the
    // payment or credit note.
    receiptData_.setInvoiceAmount(readInvoiceAmount());
}

// Searches the whole text with a stream of its own, so `job_` keeps its place behind the invoice
// number and the item line is still read as an item in its turn.
double EscAttributesLoader::readInvoiceAmount() const
{
    const bool paid = contains(text_, kPaidInvoice);
    // Exactly one of the two codes must occur, and only once. This also ensures that the `find`
    // below succeeds.
    if (countOccurrences(text_, kPaidInvoice) + countOccurrences(text_, kCreditNote) != 1)
        throw FmException(kWrongItemCode, "Chýbajúce riadiace sekvencie <ESC>0NNN, <ESC>9ANN "_cp1250);

    // Both strings live as long as the program, so the view stays valid.
    const std::string_view code = paid ? kPaidInvoice : kCreditNote;
    JobStream line(text_);
    line.seek(text_.find(code) + code.size());
    if (line.position() > documentEnd_)
        refuseSequence();

    const double amount = readJobNumber(line);
    // A paid invoice may not be negative and a credit note may not be positive; zero passes for
    // both.
    if (paid ? amount < 0 : amount > 0)
        throw FmException(kWrongSign, "Vadné znamienko pri cene faktúry"_cp1250);
    return amount;
}

void EscAttributesLoader::readCustomerId()
{
    if (std::exchange(customerSeen_, true))
        throw FmException(kRepeatedSequence, "Bloček môže obsahovať iba jeden typ zákazníka"_cp1250);
    const char kind = job_.next();
    if (kind < '1' || kind > '4')
        throw FmException(errc::kForbiddenSequence, "Sekvencia ^c vadný parameter."_cp1250);
    // The digits '1' to '4' map to the enum values 0 to 3, so the order of `CustomerIdType` must
    // match the job language.
    receiptData_.setCustomerIdType(static_cast<CustomerIdType>(kind - '1'));
    receiptData_.setCustomerId(readJobText(job_));
}

/// An address that lost a byte would be another one: a customer's mail must go to the address as given, or not at all.
void EscAttributesLoader::readEmail()
{
    receiptData_.setEmail(readJobText(job_, TextBytes::AsSent));
}

void EscAttributesLoader::readTransactionId()
{
    receiptData_.setExtraText(readJobText(job_));
}

}  // namespace nolta::EKasa
