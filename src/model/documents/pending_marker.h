#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "intake/bill_loader.h"

// A crash between sending a document and removing its job file would have the job registered a second time. So a
// small file in the program's folder says, for that span, which document is under way, and keeps a copy of its job:
// the job file is put aside at the next start, and the POS may have removed it before the CHDU can be asked.

namespace nolta::qm3100::bll {

/// On the disk when it returns; raises `Streams::Error` otherwise. `documentNumber` may be empty.
void setPendingMarker(const dal::IBillLoader& job, std::string_view documentNumber);

/// Leaves the marks of other job files, which could not be removed, as they are.
void clearPendingMarker(const dal::IBillLoader& job);

/// For start-up, before the listener opens: each marked job file is put aside as a failed one. `announceFailure` is
/// called while that file is still there: the POS looks for the result as soon as it is gone. The marks stay.
void putAsideInterruptedJobs(const std::function<void()>& announceFailure);

/// A document that was under way when the program ended.
struct InterruptedDocument {
    std::string number;  ///< Empty when it had none yet.
    std::string job;     ///< In the job language; empty when the marker holds no copy.
};

/// Hands each marked document to `settle`, then forgets the marks of those whose job file is out of the way. A crash
/// in between has the same documents settled again at the next start.
void settleInterruptedDocuments(const std::function<void(const InterruptedDocument&)>& settle);

}  // namespace nolta::qm3100::bll
