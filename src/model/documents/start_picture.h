#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "intake/receipt.h"
#include "model/documents/pending_documents.h"

// At a start the CHDU and the message store are the witnesses of what stands: the marker is only a shortcut to them,
// the POS's record only what the POS was told, and a job file only what it asked for. Any of these may be gone, set
// aside or restored from a backup. So the start first gathers what each of them holds into one picture, and only then
// settles, takes a job or writes a record, each road deciding from the picture: none reads a witness of its own, and a
// marker that is gone cannot leave one road believing what another has settled.

namespace nolta::qm3100::bll {

/// A receipt in the message store that the CHDU and the marker lack.
struct StoredDocument {
    be::Receipt latest;      ///< Of its latest sending.
    bool isSettled = false;  ///< eKasa refused each of its sendings, so its number is free.
};

/// A job file that waits for the listener, and that no document of the marker was carried out from.
struct WaitingJob {
    std::string path;
    std::string text;
};

/// What the POS's record of the last document tells.
enum class RecordState {
    Known,       ///< The number of the last document that stood when it was written is known.
    Silent,      ///< It is whole, but does not say that: written by an older version after a job that failed.
    Lost,        ///< It was not there, and the CHDU holds documents.
    Distrusted,  ///< It was not the till's own, and the operator has been told.
};

struct StartPicture {
    std::vector<InterruptedDocument> interrupted;  ///< The marker's, when it is the till's own.
    std::optional<LostMarker> lostMarker;
    std::vector<StoredDocument> stored;
    /// Why the store cannot tell whether eKasa holds the number that the next receipt would take; empty when it can.
    std::string storeHold;
    bool isStoreRead = false;  ///< And what it holds settled, so that the next receipt need not read it again.
    std::vector<WaitingJob> jobs;
    /// The number of the CHDU's last receipt, or of a PX3100's last document; nothing when it holds none or does not
    /// say.
    std::optional<std::string> printersLast;
    RecordState record = RecordState::Known;
    std::string recordsLast;  ///< While the record is known; empty when no document had stood.

    /// Whether the marker or the store tells of the document with that number.
    bool tellsOf(std::string_view number) const;

    /// The printer's last document, when it is later than the record and nothing else tells of it: the program ended
    /// after the printer had it, and before the record or the marker could say so. Also the printer's last document
    /// when the record is lost, since nothing then tells whether the POS knows of it.
    std::optional<std::string> documentUnknownToTheRecord() const;

    /// Whether the marker's own job files are still to be put aside because the marker was lost.
    bool mustPutAsideLostJobs() const { return lostMarker && !lostMarker->isAnnounced; }

    /// Takes out of the picture the first waiting job that `isJobOf` finds to be the job of that document.
    std::optional<WaitingJob> takeJob(const auto& isJobOf)
    {
        for (auto job = jobs.begin(); job != jobs.end(); ++job) {
            if (isJobOf(job->text)) {
                WaitingJob taken = std::move(*job);
                jobs.erase(job);
                return taken;
            }
        }
        return std::nullopt;
    }
};

}  // namespace nolta::qm3100::bll
