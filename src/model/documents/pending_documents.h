#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ini_file.h"
#include "intake/bill_loader.h"
#include "intake/job_language.h"
#include "intake/receipt.h"

namespace nolta {
struct Configuration;
}

namespace nolta::qm3100::dal {
class FileBillLoader;
}

// A kill at any step of a document's road must leave enough on the disk for the next start to finish the document,
// or to say that it is in doubt. So a small file in the program's folder follows each document through the steps
// that outlast the process, in their order: the job and its signed request are kept before the request leaves, each
// later sending of it before it leaves too, eKasa's answer before the CHDU records it, and a sale that stands but that
// the books did not take stays kept until they do, as does the UID of an offline document or the Id of a location that
// they did not take. An Id that they refused for good stays for good, so that no answer gives it to another document.

namespace nolta::qm3100::bll {

/// Tells a job file from any other, also from the next one of a customer who buys the same: by its time.
std::string fingerprint(const dal::FileBillLoader& file);

/// A document that was under way when the program ended.
struct InterruptedDocument {
    std::string number;          ///< Empty when it had none yet, and for a PX3100's.
    std::string job;             ///< In the job language; empty when the marker holds no copy.
    std::string request;         ///< The signed request of its latest sending; empty when it had none yet.
    std::string messages;        ///< The request and eKasa's answer, once the answer was read; else empty.
    std::string printersLast;    ///< Of a PX3100's numbered document: the printer's last document before it.
    std::string section;         ///< Where the marker keeps it.
    std::string jobFile;         ///< The job file that it was carried out from; empty for a job of another kind.
    std::string jobFingerprint;  ///< That file's, as `fingerprint` gives it.
    /// A sending before its latest may have been registered, whatever the answer to the latest says.
    bool followsPossibleRegistration = false;
};

/// What the start found in the marker's place that was not the till's own: it was set aside unread.
struct RejectedMarker {
    std::string reason;    ///< Why, for the operator.
    std::string setAside;  ///< The file's new name; empty when it could not be moved.
};

/// A marker that was set aside, at this start or at an earlier one, while what it may have kept is still open.
struct LostMarker {
    RejectedMarker marker;
    /// Its job files have been put aside and the operator told. Until then every job file that waits may be the job
    /// of a document that it kept.
    bool isAnnounced = false;
    /// Why nothing on the disk tells whether eKasa holds the next receipt's number, once that is so; empty else.
    std::string heldFor;
};

/// What the till knows of its books beside them, so that a start finds out books restored from an older backup or cut
/// short by a power cut.
struct BooksWitness {
    std::int64_t lastClosure = 0;   ///< The number of the last daily closure; 0 before the first.
    std::string lastClosureMadeAt;  ///< Local, as `kIsoDateTimeFormat` has it.
    std::string lastClosed;         ///< The number of the last document that it closed.
    /// Sales that stand and that the books lack, named at a start, and still to be named on the next daily closure.
    std::vector<std::string> unreported;
    std::vector<std::string> reported;  ///< Named on a daily closure since, and still lacking.

    bool operator==(const BooksWitness&) const = default;
};

/// A document that stands and has outlived its job: it still waits for the CHDU to record it, or for its sale to be
/// booked. Its number is taken, whatever the CHDU says.
struct KeptDocument {
    enum class Awaits { ChduRecord, Booking };

    std::string number;
    std::string job;
    std::string messages;  ///< The request and eKasa's answer, as the CHDU keeps them.
    std::string chduId;    ///< Empty while it awaits the CHDU.
    bool vatPayer = false;
    bool isOffline = false;  ///< It waits to be sent, whatever answer the messages hold.
    Awaits awaits = Awaits::Booking;
};

/// The Id that eKasa gave a document that stands, while the books do not hold it: an offline receipt's UID that came
/// later, or a location's. It is written as soon as the books take it. One that they refused for good, and the UID of
/// a sale that they refused, stay kept: an answer that gives it confirms no other document.
struct KeptIdentifier {
    std::string number;  ///< The receipt's; empty for a location.
    std::string uid;
    std::tm registeredAt{};  ///< Local, by the till's clock, as when it is written at once.
    bool isRefused = false;  ///< The books will never take it, so it is never written and never forgotten.
};

/// The marker. Every change is on the disk, synced, when it returns, and raises `Streams::Error` otherwise. Any thread
/// may call it.
///
/// The file is read once, at the first call, and only if it is the till's own: a regular file of the program's user
/// that no one else may write, whose first line is a checksum over the rest. Whoever else may write in the folder,
/// which the POS may share, can plant a file there, but not one of these. Anything else is set aside unread, and its
/// documents are in doubt, and it holds the numbers, as `holdsNumbers` says. From then on the marker in memory is the
/// one on the disk.
class PendingDocuments {
public:
    /// Room for some thousand sales waiting for the books. A larger file is not read, nor written: a document that
    /// would make the marker larger is refused before it leaves.
    static constexpr std::size_t kMostBytes = std::size_t{16} << 20;
    // A job is kept in base64 beside its request and its sendings, and a few such may wait for the books.
    static_assert(kMostBytes >= 8 * kMaxJobSize, "The largest job must fit the marker many times over");

    /// Keeps the marker in that file.
    explicit PendingDocuments(std::string path);

    // The road of one document, on the bill worker.

    /// Before the request leaves, with it, in one synced write. `number` may be empty; `printersLast` is for a
    /// PX3100's numbered document, which has no request of ours.
    void begin(const dal::IBillLoader& job, std::string_view number, std::string_view request,
               std::string_view printersLast = {});

    /// Before a further sending of the document under way leaves: a kill then has it settled with this request, never
    /// with an older one whose codes the server may not know, and knowing whether a sending before it may have been
    /// registered. Does nothing for any other document.
    void keepRequest(const be::Receipt& document);

    /// As soon as an answer of the document under way has been read, whatever it says. Does nothing while no document
    /// is under way. Raises nothing: a marker that cannot be written is logged, and must not stop the document.
    void keepAnswer(const be::Receipt& document);

    /// The document has stood, but a step of it waits: it is kept under its number, apart from its job.
    void keep(const KeptDocument& document);

    /// Once the POS has the result. A job file that could not be removed stays marked, to be put aside at the next
    /// start; so do those of other jobs.
    void finish(const dal::IBillLoader& job, bool isJobGone = true);

    // For start-up, before the listener opens.

    std::vector<InterruptedDocument> interrupted() const;

    /// What was found in the marker's place instead of the till's own marker, if anything.
    std::optional<RejectedMarker> rejected() const;
    /// The interrupted document is under way again, for as long as it is being settled with eKasa: its sendings and
    /// answers are kept as those of a live document are, until `suspend`.
    void resume(const InterruptedDocument& document);
    void suspend();

    /// The start has found the job file that a document which stands was carried out from, with `messages` its request
    /// and eKasa's answer, though the marker did not tell of it: from now on it tells of it as of a document under
    /// way, so that a kill before its job file is put aside has it settled again. In one synced write.
    InterruptedDocument adopt(const dal::FileBillLoader& job, std::string_view number, std::string_view messages);

    /// Puts the interrupted document's job file aside as done or as failed, if it is still there. False while it is
    /// still in the listener's way. A file that the POS has since replaced is left alone, and so is any file that is
    /// not one of the folder listener's job files under these settings.
    bool putAsideJob(const InterruptedDocument& document, bool stands, const Configuration& settings) const;

    /// Forgets the interrupted document, in the same stroke keeping what still waits of it. A kill before this has it
    /// settled again at the next start.
    void settle(const InterruptedDocument& document, const std::optional<KeptDocument>& waiting);

    /// Whether a marker was set aside whose documents may hold numbers in eKasa that the CHDU lacks: until they are
    /// known to be free, no receipt may take a number. This outlasts the program.
    bool holdsNumbers() const;
    void releaseNumbers();
    /// The set-aside marker whose numbers are held, if any.
    std::optional<LostMarker> lost() const;
    /// Its job files have been put aside and the operator told; `heldFor`, if not empty, holds the numbers until the
    /// operator has checked eKasa, also across starts. Does nothing without a lost marker.
    void announceLost(std::string_view heldFor);

    BooksWitness books() const;
    /// In one synced write.
    void keepBooks(const BooksWitness& witness);
    /// The sale of a document that stands is missing from the books for good: its UID, if any, is kept as refused,
    /// and its number for the next daily closure to name, in one synced write.
    void keepMissingSale(std::string_view number, std::string_view uid);

    // What waits, at any time.

    std::vector<KeptDocument> kept() const;
    void forget(const KeptDocument& document);

    /// An offline document that waits for the books has been registered: it is booked with these messages, and its
    /// UID. False when no such document waits.
    bool registerKept(std::string_view number, std::string_view messages);

    /// Those that wait for the books.
    std::vector<KeptIdentifier> keptIdentifiers() const;
    void keepIdentifier(const KeptIdentifier& identifier);
    void forgetIdentifier(const KeptIdentifier& identifier);

    /// The number of a document other than the one under way and than the receipt `number` whose Id, in either case
    /// of its letters, the marker keeps as `uid`: in an answer, or waiting for the books, or refused by them. Empty for
    /// a location; nothing when the marker keeps none.
    std::optional<std::string> holderOf(std::string_view uid, std::string_view number) const;

private:
    IniMap read() const;
    void save(const IniMap& marker) const;
    IniMap load() const;
    void setAside(std::string reason) const;

    mutable std::mutex mutex_;
    std::string path_;
    std::string current_;                   ///< The section of the document under way, if any.
    mutable std::optional<IniMap> marker_;  ///< As it is on the disk, once read.
    mutable std::optional<RejectedMarker> rejected_;
};

/// The program's marker, "pending.ini" in its folder.
std::string pendingDocumentsPath();

}  // namespace nolta::qm3100::bll
