/*
 * Keeps the marker, a checksummed INI file that tells the next start which documents were under
 * way and what still waits of those that stand. A job goes through begin, keepRequest, keepAnswer
 * and finish; what was left behind comes back from interrupted, may be made current by resume, and
 * ends in settle. The public operations lock the mutex, change a copy from read and hand it to
 * save, which writes the whole file; read, load, save and setAside do not lock and count on the
 * mutex being held. A marker that fails its checks is moved aside, and a section stands for it
 * until releaseNumbers.
 */
#include "model/documents/pending_documents.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

#include <fmt/core.h>
#include <fmt/format.h>

#include "devices/chdu/stored_document.h"
#include "ekasa/client/crypto/digest.h"
#include "ekasa/client/envelope.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/model/receipt_data.h"
#include "foundation/base64.h"
#include "foundation/date_time.h"
#include "foundation/errors.h"
#include "foundation/log.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "intake/file_bill_loader.h"
#include "intake/listeners/timer_bill_listener.h"
#include "model/documents/chdu_records.h"
#include "model/documents/numbering.h"
#include "platform/calendar.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "settings/configuration.h"

namespace nolta::qm3100::bll {
namespace {

// All jobs that do not come from a file share this one section, so the marker remembers one of
// them at a time.
constexpr char kSectionWithoutFile[] = "DOCUMENT";
// The space belongs to the prefix: isKept recognises a section by it, and the document number
// follows directly.
constexpr std::string_view kKeptPrefix = "KEPT ";
constexpr std::string_view kIdentifierPrefix = "UID ";
/// Stands for a marker that was set aside, until the numbers that it may have kept are known to be free.
constexpr char kSetAsideSection[] = "SET ASIDE";
constexpr char kBooksSection[] = "BOOKS";
/// The first line. What follows it is the INI text, which the line covers.
constexpr std::string_view kChecksumKey = "checksum=";

/// Each job file has a section of its own, so that one which could not be removed stays marked while others pass.
std::string sectionOf(const dal::IBillLoader& job)
{
    // The path is hashed, so that no character of it can upset a section's name, and the same path
    // gives the same section after a restart. The path itself is kept under "file".
    const auto* file = dynamic_cast<const dal::FileBillLoader*>(&job);
    return file ? "FILE " + OpenSSL::sha256(file->path()) : kSectionWithoutFile;
}

std::string keptSection(std::string_view number)
{
    return std::string(kKeptPrefix).append(number);
}

// Reads what setEncoded wrote; a missing key is decoded from an empty text. Plain values, such as
// numbers and flags, must be read with getIniValue instead.
std::string decoded(const IniMap& marker, const std::string& section, const std::string& key)
{
    return base64Decode(getIniValue(marker, section, key, ""));
}

bool isMarked(const IniMap& marker, const std::string& section, const std::string& key)
{
    return getIniValue(marker, section, key, "0") == "1";
}

void setEncoded(IniMap& marker, const std::string& section, const std::string& key, std::string_view value)
{
    // Jobs and messages may hold line breaks, brackets or any other bytes, which would break the
    // INI lines; Base64 keeps each value on one line.
    setIniValue(marker, section, key, base64Encode(value));
}

const char* nameOf(KeptDocument::Awaits awaits)
{
    // These words are stored in the file and compared by keptFrom, so changing one would make
    // markers already on disk read differently.
    return awaits == KeptDocument::Awaits::ChduRecord ? "chdu" : "books";
}

// Only fills the section in the caller's copy; nothing reaches the disk before save. Each key here
// has its counterpart in keptFrom, and the two must change together.
void write(IniMap& marker, const KeptDocument& document)
{
    const std::string section = keptSection(document.number);
    setIniValue(marker, section, "number", document.number);
    setEncoded(marker, section, "job", document.job);
    setEncoded(marker, section, "messages", document.messages);
    setEncoded(marker, section, "chduId", document.chduId);
    setIniValue(marker, section, "vatPayer", document.vatPayer);
    setIniValue(marker, section, "offline", document.isOffline);
    setIniValue(marker, section, "awaits", nameOf(document.awaits));
}

KeptDocument keptFrom(const IniMap& marker, const std::string& section)
{
    // Only the exact word for ChduRecord gives that state; a missing or unknown one is read as
    // Booking. The number is taken from the value and not from the section's name, and flawOf
    // checks that the two agree.
    return {.number = getIniValue(marker, section, "number", ""),
            .job = decoded(marker, section, "job"),
            .messages = decoded(marker, section, "messages"),
            .chduId = decoded(marker, section, "chduId"),
            .vatPayer = getIniValue(marker, section, "vatPayer", "0") == "1",
            .isOffline = getIniValue(marker, section, "offline", "0") == "1",
            .awaits = getIniValue(marker, section, "awaits", "") == nameOf(KeptDocument::Awaits::ChduRecord)
                          ? KeptDocument::Awaits::ChduRecord
                          : KeptDocument::Awaits::Booking};
}

bool isKept(const std::string& section)
{
    return section.starts_with(kKeptPrefix);
}

/// A receipt's by its number, and a location's, which has none, by its Id. An Id has no letter that a section's name
/// could not hold, and reads the same in either case.
std::string identifierSection(const KeptIdentifier& identifier)
{
    std::string key = identifier.number.empty() ? identifier.uid : identifier.number;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values.
    // Ids "AB1" and "ab1" end up in the same section.
    std::ranges::transform(key, key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::string(kIdentifierPrefix).append(key);
}

bool isKeptIdentifier(const std::string& section)
{
    return section.starts_with(kIdentifierPrefix);
}

KeptIdentifier identifierFrom(const IniMap& marker, const std::string& section)
{
    return {.number = getIniValue(marker, section, "number", ""),
            .uid = decoded(marker, section, "uid"),
            .registeredAt = parseDateTime(getIniValue(marker, section, "registeredAt", "")),
            .isRefused = getIniValue(marker, section, "refused", "0") == "1"};
}

bool awaitsBooks(const KeptIdentifier& identifier)
{
    // Refused ones stay in the marker although nothing waits to be done with them: keptIdentifiers
    // leaves them out, while holderOf still finds their Id.
    return !identifier.isRefused;
}

/// The Id of the document that the section keeps an answer of; empty when it keeps none that gives one.
std::string answeredId(const IniMap& marker, const std::string& section)
{
    // Such a section stores the Id itself and no messages, so it is answered before the messages
    // are looked for.
    if (isKeptIdentifier(section))
        return decoded(marker, section, "uid");
    const std::string messages = decoded(marker, section, "messages");
    return messages.empty() ? "" : dal::extractReceipt(messages, "").ekasaResponse().id();
}

/// What each section of one kind keeps, in the marker's order.
template <typename IsOfKind, typename Read>
auto sectionsOf(const IniMap& marker, IsOfKind isOfKind, Read read)
{
    // The call inside decltype is never run; it only names the type that `read` returns.
    std::vector<decltype(read(marker, std::string()))> found;
    for (const auto& [section, values] : marker) {
        if (isOfKind(section))
            found.push_back(read(marker, section));
    }
    return found;
}

/// Of a document that was under way. The other sections keep what still waits of documents that stand.
bool isInterrupted(const std::string& section)
{
    // Defined by exclusion: a new kind of section must be excluded here too, or interrupted would
    // report it as a document cut short.
    return !isKept(section) && !isKeptIdentifier(section) && section != kSetAsideSection && section != kBooksSection;
}

std::string checksumOf(std::string_view text)
{
    return OpenSSL::sha256(text);
}

std::string sealed(const IniMap& marker)
{
    // The checksum is taken from the very text that is appended, so iniText is called once. The
    // result is one line "checksum=..." and then the INI text.
    const std::string text = iniText(marker);
    return std::string(kChecksumKey).append(checksumOf(text)).append("\n").append(text);
}

/// The INI text of a sealed marker; nothing when its checksum does not hold.
std::optional<std::string_view> unsealed(std::string_view content)
{
    // The returned view points into `content`, which must outlive it.
    const std::size_t end = content.find('\n');
    if (!content.starts_with(kChecksumKey) || end == std::string_view::npos)
        return std::nullopt;
    const std::string_view text = content.substr(end + 1);
    // The key has 9 characters, so with a digest of 64 the line break is at 73 and substr(9, 64)
    // cuts out the digest. The comparison is exact, so even an edit that leaves the INI valid
    // makes the marker unusable.
    if (content.substr(kChecksumKey.size(), end - kChecksumKey.size()) != checksumOf(text))
        return std::nullopt;
    return text;
}

std::string reasonOf(platform::OwnFile::State state)
{
    using State = platform::OwnFile::State;
    // The fragments follow the marker's name in a sentence, so they begin small and have no full
    // stop. The default also serves a file that could be read but whose checksum did not hold.
    switch (state) {
    case State::NotRegular:
        return "nie je obyčajný súbor"_cp1250;
    case State::Foreign:
        return "patrí inému používateľovi"_cp1250;
    case State::Open:
        return "môžu doň zapisovať aj iní používatelia"_cp1250;
    case State::TooLarge:
        return "je väčší, než môže byť"_cp1250;
    case State::Unreadable:
        return "nedá sa prečítať"_cp1250;
    default:
        return "je poškodený"_cp1250;
    }
}

bool isDocumentNumber(std::string_view number)
{
    // Eleven digits are the least: "25031400007" passes, while a shorter text, an empty one or one
    // with a letter does not.
    return number.size() >= 11 && std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; });
}

/// The number of the receipt whose request the messages hold; empty when they hold none.
std::string requestedNumber(std::string_view messages)
{
    // Messages of a location have no receipt data, and so they give no number to compare.
    const be::Receipt receipt = dal::extractReceipt(messages, "");
    if (!receipt.receiptData)
        return "";
    return documentNumber(receipt.receiptData->createDateIso(), receipt.receiptData->receiptNumber());
}

/// Why a section must not be acted on, or nothing. A document is numbered by its section and by its request alike, and
/// is under way or kept once.
std::optional<std::string> flawOf(const IniMap& marker, const std::string& section, std::set<std::string>& numbers)
{
    // Sections for the set-aside marker and for the books have neither number nor messages, so
    // they pass all the tests below.
    const std::string number = getIniValue(marker, section, "number", "");
    if (isKeptIdentifier(section)) {
        const KeptIdentifier kept = identifierFrom(marker, section);
        // A receipt's section must have a valid number; one without a number, as for a location,
        // must have an Id of eKasa's form. The section's name is worked out anew from the values
        // and must match.
        const bool isOfItsDocument = number.empty() ? EKasa::isEkasaId(kept.uid) : isDocumentNumber(number);
        if (section != identifierSection(kept) || !isOfItsDocument || kept.uid.empty())
            return "nemá UID žiadneho dokladu"_cp1250;
        // Returns before the number is entered in `numbers`, so an identifier may share its number
        // with a kept or interrupted document without counting as a repeat.
        return std::nullopt;
    }
    const std::string messages = decoded(marker, section, "messages");
    // Applies to kept documents only, whose section is named by the number; an interrupted one is
    // named by its job.
    if (isKept(section) && (section != keptSection(number) || !isDocumentNumber(number)))
        return "jej číslo dokladu sa nezhoduje s jej názvom"_cp1250;
    if (!number.empty() && !isDocumentNumber(number))
        return "jej číslo nie je číslom dokladu"_cp1250;
    // Both the full messages and the bare request are checked, since a section may hold either. A
    // receipt's request in a section without a number is a flaw too, because its number then
    // differs from the empty one.
    for (const std::string& requests : {messages, decoded(marker, section, "request")}) {
        if (const std::string requested = requestedNumber(requests); !requested.empty() && requested != number)
            return "jej požiadavka je iného dokladu"_cp1250;
    }
    if (isKept(section) && messages.empty())
        return "nemá požiadavku"_cp1250;
    // The set is shared by all the sections of one load. The first section with a number stays,
    // and a later one with the same number is dropped.
    if (!number.empty() && !numbers.insert(number).second)
        return "opakuje doklad inej časti"_cp1250;
    return std::nullopt;
}

BooksWitness booksFrom(const IniMap& marker)
{
    const auto numbers = [&](const char* key) {
        std::vector<std::string> listed;
        const std::string text = getIniValue(marker, kBooksSection, key, "");
        for (const std::string_view number : split(text, ' ')) {
            // Entries that are not document numbers are skipped one by one, and so is an empty
            // piece from an empty list; the rest of the list is still used.
            if (isDocumentNumber(number))
                listed.emplace_back(number);
        }
        return listed;
    };
    BooksWitness witness{.lastClosed = getIniValue(marker, kBooksSection, "lastClosed", ""),
                         .unreported = numbers("unreported"),
                         .reported = numbers("reported")};
    // An optional without a value is not greater than 0, so a missing, unreadable or zero number
    // leaves the closure and its time at their defaults. The time is read only along with a valid
    // number.
    if (const auto closure = leadingInt(getIniValue(marker, kBooksSection, "lastClosure", "")); closure > 0) {
        witness.lastClosure = *closure;
        witness.lastClosureMadeAt = getIniValue(marker, kBooksSection, "lastClosureMadeAt", "");
    }
    return witness;
}

void writeBooks(IniMap& marker, const BooksWitness& witness)
{
    // The old section goes first, so that an empty witness leaves none behind. If it was the last
    // section, save then removes the file.
    marker.erase(kBooksSection);
    if (witness == BooksWitness{})
        return;
    setIniValue(marker, kBooksSection, "lastClosure", witness.lastClosure);
    setIniValue(marker, kBooksSection, "lastClosureMadeAt", witness.lastClosureMadeAt);
    setIniValue(marker, kBooksSection, "lastClosed", witness.lastClosed);
    setIniValue(marker, kBooksSection, "unreported", fmt::format("{}", fmt::join(witness.unreported, " ")));
    setIniValue(marker, kBooksSection, "reported", fmt::format("{}", fmt::join(witness.reported, " ")));
}

void writeIdentifier(IniMap& marker, const KeptIdentifier& identifier)
{
    const std::string section = identifierSection(identifier);
    setIniValue(marker, section, "number", identifier.number);
    setEncoded(marker, section, "uid", identifier.uid);
    setIniValue(marker, section, "registeredAt", formatTime(identifier.registeredAt, kIsoDateTimeFormat));
    setIniValue(marker, section, "refused", identifier.isRefused);
}

}  // namespace

std::string fingerprint(const dal::FileBillLoader& file)
{
    // Size, time of change and digest together: a file written again with the same content but a
    // new time counts as another job, so putAsideJob leaves it alone.
    return fmt::format("{} {} {}", file.stamp().size, file.stamp().modifiedNs, OpenSSL::sha256(file.data()));
}

// Opens nothing yet; the file is read by the first operation that needs it.
PendingDocuments::PendingDocuments(std::string path) : path_(std::move(path)) {}

IniMap PendingDocuments::read() const
{
    // Read from disk once, then served from memory. The caller gets a copy, so changes whose save
    // throws are dropped with it, and marker_ still matches what was last loaded or written.
    if (!marker_)
        marker_ = load();
    return *marker_;
}

/// The marker keeps a copy of the job, which may name the customer, so it is the till user's alone.
void PendingDocuments::save(const IniMap& marker) const
{
    // With no sections left the file is removed, so an empty marker needs no checksum line.
    const std::string text = marker.empty() ? "" : sealed(marker);
    // The same limit applies in load, so a marker that could not be read back is refused here,
    // before the file on disk is touched.
    if (text.size() > kMostBytes)
        throw dal::Streams::Error("Záznam rozpracovaných dokladov "_cp1250 + path_ +
                                  " sa nedá zapísať: narástol by nad "_cp1250 + std::to_string(kMostBytes) +
                                  " bajtov."_cp1250);
    if (const auto reason = marker.empty() ? platform::removeFile(path_)
                                           : platform::replaceFile(path_, text, platform::Access::OwnerOnly))
        throw dal::Streams::Error("Záznam rozpracovaných dokladov "_cp1250 + path_ + " sa nedá zapísať: "_cp1250 +
                                  platform::unwrittenBecause(reason) + ".");
    // Reached only after the disk has taken the change; setting it earlier would let memory run
    // ahead of the file when a write fails.
    marker_ = marker;
}

IniMap PendingDocuments::load() const
{
    const platform::OwnFile file = platform::readOwnFile(path_, kMostBytes);
    // No file means that nothing is pending. This is the usual state and not a reason to hold
    // numbers.
    if (file.state == platform::OwnFile::State::Missing)
        return {};
    // The view points into file.content, so `file` must live until parse has run. Only a file in
    // the state Own is unsealed at all.
    const std::optional<std::string_view> text =
        file.state == platform::OwnFile::State::Own ? unsealed(file.content) : std::nullopt;
    if (!text) {
        // setAside fills rejected_, which the next lines read, so it must run first.
        setAside(reasonOf(file.state));
        // From here on one section stands for the whole lost marker. It makes holdsNumbers true,
        // and once it is saved it does so after a restart as well.
        IniMap held;
        setEncoded(held, kSetAsideSection, "file", rejected_->setAside);
        setEncoded(held, kSetAsideSection, "reason", rejected_->reason);
        if (!rejected_->setAside.empty()) {  // Else what lies there stays for whoever looks into it.
            try {
                save(held);
            } catch (const dal::Streams::Error& error) {
                logError(error);  // Held for this run all the same.
            }
        }
        return held;
    }
    IniFile ini;
    ini.parse(*text);
    // Collects the numbers met so far while the sections are checked, so that flawOf can see a
    // repeat.
    std::set<std::string> numbers;
    const std::size_t sections = ini.map.size();
    std::erase_if(ini.map, [&](const auto& section) {
        const std::optional<std::string> flaw = flawOf(ini.map, section.first, numbers);
        if (flaw)
            LogLocator::get()->log(errc::kUnexpected, "Časť ["_cp1250 + section.first +
                                                          "] záznamu rozpracovaných dokladov "_cp1250 + path_ +
                                                          " sa vymazala, lebo "_cp1250 + *flaw + ".");
        return flaw.has_value();
    });
    // Written back only if something was dropped, so an intact marker is not rewritten at each
    // start.
    if (ini.map.size() != sections) {
        try {
            save(ini.map);
        } catch (const dal::Streams::Error& error) {
            logError(error);  // Nothing acts on them all the same.
        }
    }
    return ini.map;
}

/// Under a name of its own, which no later one takes, so that whoever looks into it later finds it as it was.
void PendingDocuments::setAside(std::string reason) const
{
    const std::tm now = platform::localNow();
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 2 give 202503. The fixed widths make
    // the names sort by time.
    const std::string stamp = fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", now.tm_year + 1900, now.tm_mon + 1,
                                          now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    RejectedMarker rejected{.reason = std::move(reason)};
    // Two markers set aside within one second would get the same name, so later attempts add a
    // count: "pending.ini.20250314-090507.rejected", then
    // "pending.ini.20250314-090507-2.rejected". Only a taken name is worth another attempt; any
    // other error ends the loop.
    for (int attempt = 1; attempt <= 100 && rejected.setAside.empty(); ++attempt) {
        const std::string name = path_ + "." + stamp + (attempt > 1 ? fmt::format("-{}", attempt) : "") + ".rejected";
        const std::error_code error = platform::renameWithoutReplacing(path_, name);
        if (!error)
            rejected.setAside = name;
        else if (error != std::errc::file_exists)
            break;
    }
    // An empty name tells load and rejectedMarkerNotice that the file was not moved.
    if (rejected.setAside.empty())
        LogLocator::get()->log(errc::kFileAccess,
                               "Záznam rozpracovaných dokladov "_cp1250 + path_ + " sa nedá odložiť."_cp1250);
    rejected_ = std::move(rejected);
}

void PendingDocuments::begin(const dal::IBillLoader& job, std::string_view number, std::string_view request,
                             std::string_view printersLast)
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    const std::string section = sectionOf(job);
    marker.erase(section);  // What an earlier job of that file left is settled by now.
    setIniValue(marker, section, "number", std::string(number));
    setEncoded(marker, section, "job", job.text());
    // The optional values are written only when there are any; interrupted gives a missing one
    // back as empty.
    if (!request.empty())
        setEncoded(marker, section, "request", request);
    if (!printersLast.empty())
        setEncoded(marker, section, "printersLast", printersLast);
    // Path and fingerprint are kept for putAsideJob, which must find the file after a restart and
    // tell whether it is still the same one.
    if (const auto* file = dynamic_cast<const dal::FileBillLoader*>(&job)) {
        setEncoded(marker, section, "file", file->path());
        setIniValue(marker, section, "fingerprint", fingerprint(*file));
    }
    save(marker);
    // Set after save: if the write throws, this job does not become the current one, and the error
    // goes on to the caller.
    current_ = section;
}

void PendingDocuments::keepRequest(const be::Receipt& document)
{
    const std::scoped_lock lock(mutex_);
    // Without a current section or a request there is nothing to keep.
    if (current_.empty() || !document.request)
        return;
    IniMap marker = read();
    if (!marker.contains(current_) || getIniValue(marker, current_, "number", "") != document.billNumber())
        return;  // An offline document or a correction, sent while none is under way.
    setEncoded(marker, current_, "request", document.request->toString());
    // Written with each sending, so the flag always describes the request stored beside it. A
    // failed save is thrown on, unlike in keepAnswer, so the caller learns that the request was
    // not kept.
    setIniValue(marker, current_, "earlierMayStand", document.followsPossibleRegistration ? "1" : "0");
    save(marker);
}

void PendingDocuments::keepAnswer(const be::Receipt& document)
{
    const std::scoped_lock lock(mutex_);
    if (current_.empty() || !document.request)
        return;
    IniMap marker = read();
    // Stored beside the request and not in its place; after a restart, messages that are present
    // show how far the sending got.
    setEncoded(marker, current_, "messages", messagesOf(document));
    try {
        save(marker);
    } catch (const dal::Streams::Error& error) {
        logError(error);  // The answer is still at hand, and the road goes on: only a kill now would cost it.
    }
}

void PendingDocuments::keep(const KeptDocument& document)
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    // A section of the same number is written over, so keeping a document again updates it and
    // makes no second entry.
    write(marker, document);
    save(marker);
}

void PendingDocuments::finish(const dal::IBillLoader& job, bool isJobGone)
{
    const std::scoped_lock lock(mutex_);
    // Cleared even when the job file is still there. The section then stays in the marker, and the
    // next start finds it through interrupted.
    current_.clear();
    if (!isJobGone)
        return;
    IniMap marker = read();
    try {
        if (marker.erase(sectionOf(job)) != 0)
            save(marker);
    } catch (const dal::Streams::Error& error) {
        logError(error);  // What stays behind is settled once more at the next start, and nothing is lost by that.
    }
}

std::vector<InterruptedDocument> PendingDocuments::interrupted() const
{
    const std::scoped_lock lock(mutex_);
    // The list is built from a copy, so the caller may settle documents while going through it. It
    // carries the section's name, by which resume, putAsideJob and settle find the entry again.
    const IniMap marker = read();
    std::vector<InterruptedDocument> documents;
    for (const auto& [section, values] : marker) {
        if (!isInterrupted(section))
            continue;
        documents.push_back({.number = getIniValue(marker, section, "number", ""),
                             .job = decoded(marker, section, "job"),
                             .request = decoded(marker, section, "request"),
                             .messages = decoded(marker, section, "messages"),
                             .printersLast = decoded(marker, section, "printersLast"),
                             .section = section,
                             .jobFile = decoded(marker, section, "file"),
                             .jobFingerprint = getIniValue(marker, section, "fingerprint", ""),
                             .followsPossibleRegistration = isMarked(marker, section, "earlierMayStand")});
    }
    return documents;
}

void PendingDocuments::resume(const InterruptedDocument& document)
{
    const std::scoped_lock lock(mutex_);
    // Lets keepRequest and keepAnswer write into the section of the interrupted document, as if
    // its job had just begun. The marker itself does not change.
    current_ = document.section;
}

void PendingDocuments::suspend()
{
    const std::scoped_lock lock(mutex_);
    // Undoes resume and leaves the section in place, so the document remains unsettled.
    current_.clear();
}

std::optional<RejectedMarker> PendingDocuments::rejected() const
{
    const std::scoped_lock lock(mutex_);
    // Called for its effect: the first read loads the marker, and that is what sets rejected_.
    // Without it, a call made before any other would report nothing. A marker set aside in an
    // earlier run shows in lost, not here.
    read();
    return rejected_;
}

InterruptedDocument PendingDocuments::adopt(const dal::FileBillLoader& job, std::string_view number,
                                            std::string_view messages)
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    const std::string section = sectionOf(job);
    // Replaces whatever the marker held for this file. Unlike begin, it does not make the section
    // current; resume does that with the returned document.
    marker.erase(section);
    setIniValue(marker, section, "number", std::string(number));
    setEncoded(marker, section, "job", job.text());
    setEncoded(marker, section, "messages", messages);
    setEncoded(marker, section, "file", job.path());
    setIniValue(marker, section, "fingerprint", fingerprint(job));
    save(marker);
    // Returned only after the save, with the same section name, so it can be passed to settle like
    // one that came from interrupted.
    return {.number = std::string(number),
            .job = job.text(),
            .messages = std::string(messages),
            .section = section,
            .jobFile = job.path()};
}

bool PendingDocuments::putAsideJob(const InterruptedDocument& document, bool stands,
                                   const Configuration& settings) const
{
    // The mutex is held only while the marker is copied, so the work on the job file below does
    // not block the other operations.
    const IniMap marker = [this] {
        const std::scoped_lock lock(mutex_);
        return read();
    }();
    const std::string path = decoded(marker, document.section, "file");
    // True here means that nothing is left to put aside. A section without a file gives an empty
    // path, and a path that the settings do not recognise as a listener's job file is not touched.
    if (!dal::isListenersJobFile(settings, path))
        return true;
    dal::FileBillLoader file(path);
    // The file may be gone, or a new job may have been written under the same path since. A
    // different fingerprint means a job that was not processed yet, and it must stay where it is.
    if (!file.hasData() || fingerprint(file) != getIniValue(marker, document.section, "fingerprint", ""))
        return true;
    // The outcome is set before finishBillFile is called. A job counts as failed when its document
    // does not stand, and only for one that stands does the deleteControl setting come into play.
    file.setFailed(!stands);
    return file.finishBillFile(stands ? settings.deleteControl : true);
}

void PendingDocuments::settle(const InterruptedDocument& document, const std::optional<KeptDocument>& waiting)
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    // Removing the interrupted section and adding the kept one go out in one save. With two, a
    // stop in between could lose the document, or leave its number in two sections, one of which
    // flawOf would drop.
    marker.erase(document.section);
    if (waiting)
        write(marker, *waiting);
    save(marker);
}

bool PendingDocuments::holdsNumbers() const
{
    const std::scoped_lock lock(mutex_);
    // True as long as the section for a lost marker exists, whichever run set it aside.
    return read().contains(kSetAsideSection);
}

void PendingDocuments::releaseNumbers()
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    // Saves only if the section was there, so a repeated call writes nothing.
    if (marker.erase(kSetAsideSection) != 0)
        save(marker);
}

std::optional<LostMarker> PendingDocuments::lost() const
{
    const std::scoped_lock lock(mutex_);
    const IniMap marker = read();
    if (!marker.contains(kSetAsideSection))
        return std::nullopt;
    // One set aside by an older version keeps no reason.
    const std::string reason = decoded(marker, kSetAsideSection, "reason");
    return LostMarker{.marker = {.reason = reason.empty() ? "nebol vlastným záznamom pokladne"_cp1250 : reason,
                                 .setAside = decoded(marker, kSetAsideSection, "file")},
                      .isAnnounced = isMarked(marker, kSetAsideSection, "announced"),
                      .heldFor = decoded(marker, kSetAsideSection, "heldFor")};
}

void PendingDocuments::announceLost(std::string_view heldFor)
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    // The section may have been released in the meantime; writing the values would create it again
    // and hold the numbers anew.
    if (!marker.contains(kSetAsideSection))
        return;
    setIniValue(marker, kSetAsideSection, "announced", true);
    setEncoded(marker, kSetAsideSection, "heldFor", heldFor);
    save(marker);
}

BooksWitness PendingDocuments::books() const
{
    const std::scoped_lock lock(mutex_);
    return booksFrom(read());
}

void PendingDocuments::keepBooks(const BooksWitness& witness)
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    // Replaces the whole witness, so a caller that wants to change one field starts from what
    // books returned.
    writeBooks(marker, witness);
    save(marker);
}

void PendingDocuments::keepMissingSale(std::string_view number, std::string_view uid)
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    // The Id is kept as refused: the books are not offered it again through keptIdentifiers, but
    // holderOf still recognises it. Without a UID there is nothing to recognise, and only the
    // number is noted.
    if (!uid.empty())
        writeIdentifier(marker, {.number = std::string(number), .uid = std::string(uid), .isRefused = true});
    BooksWitness witness = booksFrom(marker);
    // The number is listed once, however often the sale is reported missing. The identifier and
    // the witness go out in one save.
    if (std::ranges::find(witness.unreported, number) == witness.unreported.end())
        witness.unreported.emplace_back(number);
    writeBooks(marker, witness);
    save(marker);
}

std::vector<KeptDocument> PendingDocuments::kept() const
{
    const std::scoped_lock lock(mutex_);
    const IniMap marker = read();
    return sectionsOf(marker, isKept, keptFrom);
}

void PendingDocuments::forget(const KeptDocument& document)
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    // A document that is no longer kept causes no write.
    if (marker.erase(keptSection(document.number)) != 0)
        save(marker);
}

bool PendingDocuments::registerKept(std::string_view number, std::string_view messages)
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    const std::string section = keptSection(number);
    // Only a document that waits for the books can take its registration here. One that still
    // waits for its CHDU record, or is not kept at all, is left as it is, and the caller learns
    // that by false.
    if (!marker.contains(section) || keptFrom(marker, section).awaits != KeptDocument::Awaits::Booking)
        return false;
    // The new messages replace the old ones and the offline mark goes with them in the same save,
    // so the section does not claim to be offline beside an online answer.
    setEncoded(marker, section, "messages", messages);
    setIniValue(marker, section, "offline", false);
    save(marker);
    return true;
}

std::vector<KeptIdentifier> PendingDocuments::keptIdentifiers() const
{
    const std::scoped_lock lock(mutex_);
    const IniMap marker = read();
    std::vector<KeptIdentifier> waiting = sectionsOf(marker, isKeptIdentifier, identifierFrom);
    // Refused identifiers are taken out of the list only, not out of the marker.
    std::erase_if(waiting, std::not_fn(awaitsBooks));
    return waiting;
}

void PendingDocuments::keepIdentifier(const KeptIdentifier& identifier)
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    writeIdentifier(marker, identifier);
    save(marker);
}

void PendingDocuments::forgetIdentifier(const KeptIdentifier& identifier)
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    // Found by number, or by the Id when there is none, so the caller must pass the same number
    // that it was kept under.
    if (marker.erase(identifierSection(identifier)) != 0)
        save(marker);
}

std::optional<std::string> PendingDocuments::holderOf(std::string_view uid, std::string_view number) const
{
    const std::scoped_lock lock(mutex_);
    const IniMap marker = read();
    for (const auto& [section, values] : marker) {
        // The current section is skipped, or the document being worked on could be reported as the
        // holder of its own Id.
        if (section == current_ || section == kSetAsideSection)
            continue;
        const std::string holder = getIniValue(marker, section, "number", "");
        // With a number given, sections of that same document do not count; without one, each
        // section is compared. The holder returned may be an empty text, as for a location, so
        // callers must test whether there is a value and not whether the text is empty.
        if ((number.empty() || holder != number) && EKasa::isSameIdentifier(answeredId(marker, section), uid))
            return holder;
    }
    return std::nullopt;
}

std::string pendingDocumentsPath()
{
    return programFile("pending.ini");
}

}  // namespace nolta::qm3100::bll
