/*
 * Keeps the CHDU's records in the order written and works out from them what is offline and which
 * error receipt is open. add is the one way in: check compares a record with the earlier ones, and
 * only an accepted record is stored and passed to updateLists. The offline list and the error
 * receipt are indices into the records, which stay right when the vector grows; the pointers that
 * lookups return do not, and hold only until the next add.
 */
#include "simulators/printer/chdu_journal.h"

#include <algorithm>
#include <regex>

#include <fmt/format.h>

namespace sim {
namespace {

constexpr std::size_t kMonthDigits = 6;
constexpr std::size_t kMinuteDigits = 12;

// Searches the list as text, which works because commands have two letters and the list has spaces
// between them. Case matters: XW and Xw differ.
bool isOneOf(const ChduRecord& record, std::string_view commands)
{
    return commands.find(record.command) != std::string_view::npos;
}

// Number 7 stamped 20240315… and number 7 stamped 20240320… are the same document, since their
// first six digits agree. Records numbered 0 have only the time to tell them apart, so twelve
// digits must agree.
bool sameDocument(const ChduRecord& one, const ChduRecord& other)
{
    const std::size_t digits = one.number == 0 ? kMinuteDigits : kMonthDigits;
    return one.number == other.number && one.stamp.compare(0, digits, other.stamp, 0, digits) == 0;
}

std::string taxNumber(const std::string& identity)
{
    // Takes the digits after the opening tag, whatever its prefix; the closing tag has no digits
    // behind it. Without a match the result is empty.
    static const std::regex element(R"(Dic>\s*(\d+))");
    std::smatch match;
    return std::regex_search(identity, match, element) ? match.str(1) : "";
}

/// A rejected new receipt is numbered 0 like a location, but has never been on the offline list.
bool isRejectedNewReceipt(const ChduRecord& record)
{
    return record.command == "XE" && record.number == 0 && record.data.find("Location") == std::string::npos;
}

}  // namespace

std::string ChduRecord::identifier() const
{
    // Twelve characters of the stamp and at least six digits of the number: 202403151230 and 7
    // give 202403151230000007.
    return fmt::format("{:.12}{:06}", stamp, number);
}

ChduStatus ChduJournal::add(ChduRecord record)
{
    // Must come before the record is stored, or the record would be found as its own duplicate.
    const ChduStatus status = check(record);
    if (status == ChduStatus::Ok) {
        records_.push_back(std::move(record));
        updateLists(records_.size() - 1);
    }
    return status;
}

const ChduRecord* ChduJournal::find(std::string_view commands, const ChduRecord& key) const
{
    return newest([&](const ChduRecord& record) { return sameDocument(record, key) && isOneOf(record, commands); });
}

std::string ChduJournal::latestData(std::string_view command) const
{
    const ChduRecord* found = newest([&](const ChduRecord& record) { return record.command == command; });
    return found ? found->data : "";
}

const ChduRecord* ChduJournal::lastReceipt(std::string_view period) const
{
    return newest([&](const ChduRecord& record) {
        // An empty period admits every stamp; "202403" only those that begin with it.
        return record.number != 0 && isOneOf(record, "XO XN") && record.stamp.starts_with(period);
    });
}

std::vector<std::string> ChduJournal::offlineList() const
{
    std::vector<std::string> identifiers;
    for (const std::size_t index : offline_)
        identifiers.push_back(records_[index].identifier());
    return identifiers;
}

bool ChduJournal::isOffline(const ChduRecord& key) const
{
    return findOffline(key) != offline_.end();
}

std::optional<std::string> ChduJournal::offlineData(const ChduRecord& key) const
{
    const auto entry = findOffline(key);
    if (entry == offline_.end())
        return std::nullopt;
    std::string data;
    for (std::size_t index = *entry; index < records_.size(); ++index) {
        const ChduRecord& record = records_[index];
        // An XR record either repeats the text so far and extends it, or holds just the next part.
        // "AB" followed by "ABC" gives "ABC", and a further "D" gives "ABCD".
        if (index == *entry || (record.command == "XR" && sameDocument(record, key)))
            data = record.data.starts_with(data) ? record.data : data + record.data;
    }
    return data;
}

std::optional<std::string> ChduJournal::registeredData(const ChduRecord& key) const
{
    if (const ChduRecord* record = find("XO XW XL", key))
        return record->data;
    // Failing a whole record, the Xw records of the document are joined in the order written.
    std::string correction;
    for (const ChduRecord& record : records_) {
        if (record.command == "Xw" && sameDocument(record, key))
            correction += record.data;
    }
    return correction.empty() ? std::nullopt : std::optional(correction);
}

const ChduRecord* ChduJournal::errorReceipt() const
{
    return errorReceipt_ ? &records_[*errorReceipt_] : nullptr;
}

ChduStatus ChduJournal::check(const ChduRecord& record) const
{
    if (record.command == "UI") {
        // The first identity fixes the tax number. A later one must carry the same, and one
        // without a number is refused as well.
        const std::string burntIn = taxNumber(latestData("UI"));
        return burntIn.empty() || burntIn == taxNumber(record.data) ? ChduStatus::Ok : ChduStatus::OtherTaxpayer;
    }
    // A numbered receipt is settled here: its number may be used once a month, whatever the data.
    if (isOneOf(record, "XO XN XL") && record.number != 0)
        return find("XO XN", record) ? ChduStatus::RecordExists : ChduStatus::Ok;
    if (isOneOf(record, "XO XN XL XW XE Xw")) {
        // Only the newest record of the same command and document is compared, so a repeat is
        // refused but changed data pass on to the tests below.
        const ChduRecord* earlier = find(record.command, record);
        if (earlier && earlier->data == record.data)
            return ChduStatus::RecordExists;
    }
    // Both need a document that is still offline. If an XW has already taken it off the list, the
    // answer is that the record exists.
    if (isOneOf(record, "XW XR") && !isOffline(record))
        return find("XW", record) ? ChduStatus::RecordExists : ChduStatus::NoSuchRecord;
    if (record.command == "Xw" && !find("XE", record))
        return ChduStatus::NoSuchRecord;
    return ChduStatus::Ok;
}

void ChduJournal::updateLists(std::size_t index)
{
    const ChduRecord& record = records_[index];
    if (record.command == "XN")
        offline_.push_back(index);
    // Asking isOffline first keeps erase from getting the end iterator. A rejected new receipt is
    // left out because a location of the same minute, also numbered 0, would be removed in its
    // place.
    if (isOneOf(record, "XW XE") && isOffline(record) && !isRejectedNewReceipt(record))
        offline_.erase(findOffline(record));

    if (const ChduRecord* error = errorReceipt()) {
        const bool corrected = record.command == "Xw" && sameDocument(record, *error);
        // An error receipt numbered 0 is closed by the next XO, XN or XL of any document; a
        // numbered one needs its own Xw or gives way to a newer XE.
        const bool superseded = error->number == 0 && isOneOf(record, "XO XN XL");
        if (corrected || superseded)
            errorReceipt_.reset();
    }
    if (record.command == "XE")
        errorReceipt_ = index;
}

std::vector<std::size_t>::const_iterator ChduJournal::findOffline(const ChduRecord& key) const
{
    // Gives the oldest match. Two XN records numbered 0 in the same minute can both be listed if
    // their data differ, and are then removed one at a time.
    return std::ranges::find_if(offline_, [&](std::size_t index) { return sameDocument(records_[index], key); });
}

const ChduRecord* ChduJournal::newest(const std::function<bool(const ChduRecord&)>& matches) const
{
    const auto found = std::find_if(records_.rbegin(), records_.rend(), matches);
    return found == records_.rend() ? nullptr : &*found;
}

}  // namespace sim
