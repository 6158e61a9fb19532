#include <algorithm>
#include <filesystem>

#include "devices/chdu/handler.h"
#include "devices/chdu/stored_document.h"
#include "ekasa/model/receipt_data.h"
#include "ekasa/model/vocabulary.h"
#include "foundation/date_time.h"
#include "foundation/log.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/user_interface.h"
#include "model/documents/chdu_records.h"
#include "model/documents/numbering.h"
#include "model/documents/outcome_texts.h"
#include "model/nolta_model.h"
#include "model/printer_use.h"
#include "platform/files.h"
#include "storage/summary_service.h"

// The books can be restored from a backup taken before the last sales, or cut short by a power cut on a disk that
// acknowledged writes it did not keep. They then lack sales that stand in eKasa and in the CHDU, and a closure that
// was printed. Nothing in the books themselves tells of that, so at every start they are held against the CHDU's last
// receipt and against the till's own note of its last closure, at a cost that does not grow with the books.

namespace nolta::qm3100::bll {
namespace {

using Patience = dal::SummaryService::Patience;

/// So many of the CHDU's receipts are read at most at one start: a backup of long ago leaves too many to name.
constexpr int kMostRead = 20;

/// The receipts of the CHDU that may be missing: those after the books' last one in its month, and in the CHDU's
/// month all up to its last. Each as YYMMDDNNNNN with a day of its month, by which the CHDU finds it.
std::vector<std::string> receiptsAfter(const std::optional<std::string>& booksLast, const std::string& chduLast,
                                       const std::optional<std::string>& booksMonthsLast)
{
    const auto counter = [](const std::string& number) { return stringToInt(number.substr(6)); };
    const auto inMonthOf = [&](const std::string& last, int first) {
        std::vector<std::string> numbers;
        for (int number = first; number <= counter(last); ++number)
            numbers.push_back(documentNumber(dayOf(last), static_cast<std::uint32_t>(number)));
        return numbers;
    };
    const bool isSameMonth = booksLast && booksLast->substr(0, 4) == chduLast.substr(0, 4);
    std::vector<std::string> numbers;
    if (booksLast && !isSameMonth && booksMonthsLast && *booksMonthsLast > *booksLast)
        numbers = inMonthOf(*booksMonthsLast, counter(*booksLast) + 1);
    for (std::string& number : inMonthOf(chduLast, isSameMonth ? counter(*booksLast) + 1 : 1))
        numbers.push_back(std::move(number));
    return numbers;
}

bool isListed(const std::vector<std::string>& numbers, std::string_view number)
{
    return std::ranges::find(numbers, number) != numbers.end();
}

}  // namespace

void NoltaModel::noteBooksAtTheStart()
{
    if (printerModel() != dal::PrinterModel::Px2100 || config_.printer.test)
        return;
    const std::lock_guard lock(deviceLock_);
    const bool wasOpen = sales_ != nullptr;
    std::error_code ignored;
    if (!wasOpen && !std::filesystem::exists(platform::nativePath(programFile("Sales/sales.db")), ignored)) {
        booksLastAtTheStart_.emplace();  // Books that are not there hold nothing; noting it must not make them.
        return;
    }
    try {
        booksLastAtTheStart_ = summaryService(Patience::None).lastReceiptNumber(Patience::None);
    } catch (const std::exception&) {
        // Books that cannot be read now are read when they are held against the CHDU.
    }
    if (!wasOpen)
        sales_.reset();
}

void NoltaModel::holdBooksAgainstTheChdu(const std::set<std::string>& toldOf)
{
    if (printerModel() != dal::PrinterModel::Px2100 || config_.printer.test)
        return;  // A PX3100 keeps the books itself, and test receipts are booked nowhere.
    BooksWitness witness = pending_.books();
    const BooksWitness before = witness;
    std::optional<std::string> chduLast;
    Errors().attempt([&] {
        const PrinterUse use(*this);
        chduLast = lastReceiptNumber(chdu().readInfo(true));
    });
    if (!chduLast && witness.lastClosure == 0)
        return;  // Nothing that the books could lack.
    const std::lock_guard lock(deviceLock_);
    const bool wasOpen = sales_ != nullptr;  // The books are opened when they are first needed, and this is no need.
    std::vector<std::string> notices;
    try {
        dal::SummaryService& books = summaryService(Patience::None);
        if (witness.lastClosure > books.lastClosureNumber(Patience::None)) {
            books.restoreClosure(witness.lastClosure, parseDateTime(witness.lastClosureMadeAt), witness.lastClosed,
                                 Patience::None);
            notices.push_back(restoredClosureNotice(witness.lastClosure, witness.lastClosed));
        }
        // What the start has booked itself would hide what the books lacked before it.
        const std::optional<std::string> booksLast =
            std::exchange(booksLastAtTheStart_, std::nullopt).value_or(books.lastReceiptNumber(Patience::None));
        const auto isBooked = [&](const std::string& number) { return books.holdsReceipt(number, Patience::None); };
        std::erase_if(witness.unreported, isBooked);
        // Once a later sale is booked, one named on a closure is no longer the books' last, and no start names it.
        std::erase_if(witness.reported, [&](const std::string& number) {
            return (booksLast && number < *booksLast) || isBooked(number);
        });
        const PrinterUse use(*this);
        if (chduLast && (!booksLast || *chduLast > *booksLast)) {
            const std::optional<std::string> booksMonthsLast =
                booksLast ? lastReceiptNumber(chdu().readInfoAt(dayOf(*booksLast))) : std::nullopt;
            std::vector<std::string> waiting;  // For the books, which take them as soon as they can.
            for (const KeptDocument& kept : pending_.kept())
                waiting.push_back(kept.number);
            std::vector<std::string> missing;
            int unread = 0;
            for (const std::string& key : receiptsAfter(booksLast, *chduLast, booksMonthsLast)) {
                if (static_cast<int>(missing.size()) + unread >= kMostRead) {
                    ++unread;
                    continue;
                }
                const std::optional<std::string> messages = heldRecord(chdu(), key);
                if (!messages)
                    continue;
                const be::Receipt document = dal::extractReceipt(*messages, "");
                if (!document.receiptData || document.receiptData->receiptType() == EKasa::ReceiptType::Invalid)
                    continue;
                const std::string number =
                    documentNumber(document.receiptData->createDateIso(), document.receiptData->receiptNumber());
                if (isBooked(number) || isListed(waiting, number) || isListed(witness.unreported, number) ||
                    isListed(witness.reported, number))
                    continue;
                witness.unreported.push_back(number);
                if (!toldOf.contains(number))
                    missing.push_back(number);
            }
            if (!missing.empty() || unread > 0)
                notices.push_back(missingSalesNotice(missing, unread));
        }
    } catch (const std::exception& error) {
        // Books that cannot be read now are held against the CHDU at the next start; their first use says why.
        if (!dal::mayPassLater(error))
            logError(error);
    }
    if (!wasOpen)
        sales_.reset();
    if (witness != before)
        Errors().attempt([&] { pending_.keepBooks(witness); });
    for (const std::string& notice : notices) {
        LogLocator::get()->log(errc::kSalesDatabase, notice);
        UiLocator::get()->notify(notice);
    }
}

/// Once a daily closure is made: it is noted for the next start, and the sales that it lacks have been named on it. One
/// that found nothing to close took no number, and the next one is printed under the same: that one names them again.
void NoltaModel::noteDailyClosure()
{
    BooksWitness witness = pending_.books();
    dal::SummaryService& books = summaryService();
    const std::int64_t made = books.lastClosureNumber();
    if (made == witness.lastClosure)
        return;
    witness.lastClosure = made;
    witness.lastClosureMadeAt = formatTime(localNow(), kIsoDateTimeFormat);
    witness.lastClosed = books.lastReceiptNumber().value_or("");
    for (std::string& number : std::exchange(witness.unreported, {}))
        witness.reported.push_back(std::move(number));
    pending_.keepBooks(witness);
}

}  // namespace nolta::qm3100::bll
