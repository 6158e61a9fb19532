/*
 * Gathers what a sale left at the eKasa server, in the CHDU, in the sales database and on paper,
 * and judges whether that agrees with what the POS and the operator were told. A `Sale` makes the
 * job and collects the answers; `Audit` copies the simulators' records when it is built, and
 * `judge` reduces a sale's traces to a `Fate`. The other checks look at all receipts together.
 * Failed expectations are reported through the test framework, and `judge` returns a fate even
 * then.
 */
#include "promise/audit.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "foundation/text.h"

namespace nolta::test {
namespace {

using testing::AnyOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Positions in "info.txt", counted from 0: the result comes first and the document number fourth.
constexpr std::size_t kResultLine = 0;
constexpr std::size_t kNumberLine = 3;

int occurrences(std::string_view text, std::string_view part)
{
    int count = 0;
    // Moves on by one character, so overlapping finds count too.
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::vector<std::string> linesOf(std::string_view text)
{
    std::vector<std::string> lines;
    for (const std::string_view line : split(text, '\n'))
        lines.push_back(trim(line));
    return lines;
}

bool showsSuccess(const Sale& sale)
{
    return !sale.info.empty() && sale.info[kResultLine] == "1";
}

}  // namespace

std::string documentNumber(const sim::ChduRecord& record)
{
    // A stamp that begins with 20250314 and number 1 give "25031400001".
    return fmt::format("{}{:05}", record.stamp.substr(2, 6), record.number);
}

std::string documentNumber(const sim::EkasaRequest& request)
{
    // "2025-03-14" is cut to "25-03-14" and then to "250314". The receipt number is text here, so
    // it is padded with zeros explicitly.
    const std::string date = replaceAll(request.data.at("CreateDate").substr(2, 8), "-", "");
    return fmt::format("{}{:0>5}", date, request.data.at("ReceiptNumber"));
}

// Names are searched for as substrings, and the padding to five digits keeps "Tovar-1" from being
// found in "Tovar-10". The further items carry 240 characters each to make the record long, and
// since each costs 1.00 the total equals their count.
Sale::Sale(int serial, int itemCount) : name(fmt::format("Tovar-{:05}", serial))
{
    std::string items = item(name, "1NNN", "1.00");
    for (int i = 1; i < itemCount; ++i)
        items += item(std::string(240, 'x'), "1NNN", "1.00");
    job = receipt(items, fmt::format("{}.00", itemCount));
}

void Sale::handOver(const Sandbox& folder) const
{
    // Written under another name first, so that a program watching for "blocek.txt" cannot meet a
    // half-written job.
    folder.write("next", job);
    std::filesystem::rename(folder.folder() / "next", folder.folder() / "blocek.txt");
}

void Sale::readResult(const Sandbox& folder)
{
    // `remove` returns true only if the file was there, and taking it away keeps it from marking
    // the next sale as failed.
    failed = std::filesystem::remove(folder.folder() / "blocek.err");
    info = linesOf(folder.read("info.txt"));
}

void Sale::readAnswer(std::string_view text)
{
    if (text.ends_with('\003'))
        text.remove_suffix(1);
    answer = linesOf(text);
    // An earlier failure stays, and an empty answer counts as one.
    failed = failed || answer.empty() || answer[0] != "1";
}

void PrintTo(Fate fate, std::ostream* out)
{
    *out << (fate == Fate::Stands ? "stands" : fate == Fate::Refused ? "refused" : "in doubt");
}

/// What one sale has left behind. A PX3100 registers, stores and records a document in one step.
struct Audit::Traces {
    bool isEmpty() const { return uids.empty() && stored == 0 && rows.empty() && printed == 0; }

    std::string number;             ///< Of the document; empty when it has reached nobody.
    std::set<std::string> uids;     ///< One for each registration.
    int stored = 0;                 ///< Records in the CHDU.
    bool isStoredWhole = true;      ///< With the PKP that was registered, and no message cut short.
    std::vector<std::string> rows;  ///< "number|UID" of each sales row.
    int printed = 0;
};

// The cast gives null for other printers, and the later checks branch on that. Requests, paper and
// receipts are a snapshot, so a later sale needs a new `Audit`, whereas the database is queried at
// each check.
Audit::Audit(Till& till)
    : till_(till), px3100_(dynamic_cast<sim::Px3100*>(&till.printer())), requests_(till.server().requests())
{
    till.printer().waitUntilQuiet();
    paper_ = till.printer().paper().text();
    receipts_ = till.chdu().records("X");
    std::erase_if(receipts_, [](const auto& record) { return record.command != "XO" && record.command != "XN"; });
}

Audit::Traces Audit::tracesOf(const Sale& sale) const
{
    Traces traces{.printed = occurrences(paper_, sale.name)};
    if (!px3100_) {
        addOwnRecords(sale, traces);
        return traces;
    }
    for (const sim::Px3100Document& document : px3100_->documents()) {
        if (contains(document.printout, sale.name)) {
            traces.number = document.billNumber();
            traces.uids.insert(document.uid);
            // Built from the printer's own document in the form of a database row, so that `judge`
            // can compare both kinds alike.
            traces.rows.push_back(traces.number + '|' + document.uid);
            ++traces.stored;
        }
    }
    return traces;
}

void Audit::addOwnRecords(const Sale& sale, Traces& traces) const
{
    std::string pkp;
    for (const sim::EkasaRequest& request : requests_) {
        // A request without an id was not registered. One document sent repeatedly under the same
        // id counts once, as `uids` is a set.
        if (contains(request.xml, sale.name) && !request.id.empty()) {
            traces.number = documentNumber(request);
            traces.uids.insert(request.id);
            pkp = request.pkp;
        }
    }
    for (const sim::ChduRecord& record : receipts_) {
        if (contains(record.data, sale.name)) {
            traces.number = documentNumber(record);
            const int messages = record.command == "XO" ? 2 : 1;  // An offline document may have had no answer.
            // Each complete message ends in a closing Envelope tag, so a record cut short has too
            // few of them: "XO" needs two, "XN" one.
            traces.isStoredWhole = contains(record.data, pkp) && occurrences(record.data, ":Envelope>") >= messages;
            ++traces.stored;
        }
    }
    // The tables may not exist yet, in which case the sale has no rows. The name holds only
    // letters, digits and a hyphen, so it needs no escaping in the query.
    if (!till_.sales("SELECT name FROM sqlite_master WHERE name = 'Item'").empty()) {
        traces.rows = till_.sales(fmt::format(
            "SELECT uniqueNumber, uid FROM Receipt JOIN Item ON receiptId = Receipt.id WHERE name = '{}'", sale.name));
    }
}

Fate Audit::judge(const Sale& sale) const
{
    const Traces traces = tracesOf(sale);
    SCOPED_TRACE(fmt::format("{} {}; number '{}', UIDs [{}], stored {}, rows [{}], printed {}; the operator saw: {}",
                             sale.name, sale.failed ? "failed" : "was done", traces.number, fmt::join(traces.uids, " "),
                             traces.stored, fmt::join(traces.rows, " "), traces.printed, sale.told));
    // Holds whatever the fate: even a sale in doubt may not exist twice.
    EXPECT_TRUE(traces.uids.size() <= 1 && traces.stored <= 1 && traces.rows.size() <= 1) << "It is doubled.";
    EXPECT_LE(traces.printed, 1 + sale.repetitions);
    if (showsSuccess(sale))
        EXPECT_TRUE(!sale.failed && sale.info.at(kNumberLine) == traces.number) << "Another's success is shown.";
    else
        EXPECT_NE(sale.told, "") << "Something went wrong, and the operator does not know.";

    // A refusal must have left nothing at all; a failed sale with any trace goes on to be in
    // doubt.
    if (sale.failed && traces.isEmpty())
        return Fate::Refused;
    if (!sale.failed && !px3100_) {
        // A document that the operator was told is damaged and cannot be sent may lack its UID,
        // but must still be stored whole.
        const bool isGivenUp = contains(sale.told, traces.number + " je poškodený a nedá sa odoslať");
        EXPECT_TRUE((traces.uids.size() == 1 || isGivenUp) && traces.stored == 1 && traces.isStoredWhole)
            << "It is lost.";
    }
    // The size is tested first, because `begin()` of an empty set must not be dereferenced.
    const bool isRecorded =
        traces.uids.size() == 1 && traces.rows == std::vector{traces.number + '|' + *traces.uids.begin()};
    if (!sale.failed && isRecorded && traces.printed > 0) {
        EXPECT_TRUE(sale.info.empty() || showsSuccess(sale)) << "The POS is told to send it again.";
        return Fate::Stands;
    }

    // A PX3100 numbers its documents itself, so the program cannot know the number of one in doubt.
    if (!px3100_) {
        EXPECT_THAT(sale.told, HasSubstr(traces.number));
    }
    if (sale.failed || px3100_) {
        EXPECT_THAT(sale.told, AnyOf(HasSubstr("Overte"), HasSubstr("Neposielajte znova")));
    }
    return Fate::InDoubt;
}

void Audit::checkNumbers() const
{
    std::map<std::string, std::set<std::string>> documentsByNumber;
    for (const sim::EkasaRequest& request : requests_) {
        // Repeats of one document share their OKP and collapse in the set; a second document under
        // the same number makes its size 2.
        if (!request.isLocation && !request.id.empty())
            documentsByNumber[documentNumber(request)].insert(request.okp);
    }
    for (const auto& [number, documents] : documentsByNumber)
        EXPECT_EQ(documents.size(), 1u) << "eKasa holds more than one document under " << number;
}

void Audit::checkBooks() const
{
    std::map<std::string, std::uint32_t> lastNumberByMonth;
    // A new month starts at 0, so its first receipt must be 1. Numbers 1, 2, 4 fail at the 4,
    // where 3 is expected.
    for (const sim::ChduRecord& record : receipts_)
        EXPECT_EQ(record.number, ++lastNumberByMonth[record.stamp.substr(0, 6)]);
    if (!px3100_) {
        EXPECT_THAT(till_.chdu().offlineDocuments(), IsEmpty());
        EXPECT_THAT(till_.sales("PRAGMA integrity_check"), ElementsAre("ok"));
    }
}

void Audit::checkClosures() const
{
    std::map<std::string, std::string> registered;
    for (const sim::EkasaRequest& request : requests_) {
        if (!request.isLocation && !request.id.empty())
            registered[documentNumber(request)] =
                fmt::format("{}|{}|{}", documentNumber(request), request.id, request.okp);
    }
    for (const sim::ChduRecord& record : receipts_) {
        const std::string number = documentNumber(record);
        // Exactly one row must match, so both a missing and a doubled one fail.
        EXPECT_THAT(till_.sales("SELECT uniqueNumber, uid, okp FROM Receipt WHERE uniqueNumber = '" + number + "'"),
                    ElementsAre(registered[number]))
            << "The closures miss a document, or count it twice.";
    }
}

}  // namespace nolta::test
