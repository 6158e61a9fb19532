#pragma once

#include <functional>
#include <string_view>

#include "intake/bill_loader.h"

// A crash between sending a document and removing its job file would have the job registered a second time. So a
// small file in the program's folder says, for that span, which document is under way.

namespace nolta::qm3100::bll {

/// On the disk when it returns; raises `Streams::Error` otherwise. `documentNumber` may be empty.
void setPendingMarker(const dal::IBillLoader& job, std::string_view documentNumber);

/// Leaves the marks of other job files, which could not be removed, as they are.
void clearPendingMarker(const dal::IBillLoader& job);

/// For start-up: when a marker is found, its job file is put aside as a failed one and the operator is told.
/// `announceFailure` is called while that file is still there: the POS looks for the result as soon as it is gone.
void reportInterruptedDocuments(const std::function<void()>& announceFailure);

}  // namespace nolta::qm3100::bll
