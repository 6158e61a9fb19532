#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "devices/fiscal/full_info.h"

// What the POS was last told of a document outlives the program, so that a start tells it the same. The printer's own
// last document would not do: a job that failed, or a receipt that the CHDU does not hold yet, leaves the one before
// there, and the CHDU tells less of a receipt than its record does.

namespace nolta::qm3100::bll {

struct LastDocument {
    be::FullInfo record;
    std::string text;     ///< The lines that the POS reads; empty while the outcome is not known.
    bool failed = false;  ///< The record is of a job that failed, not of the printer's last document.
    /// The number of the last document that stood when it was written, by which a start tells whether the printer
    /// has gone on since; empty when none had. Nothing in a file of an older version.
    std::optional<std::string> standing;
    /// The fingerprint of the job file that it tells the outcome of, while that file may still wait; else empty. A
    /// start takes that file for done, not for a new job.
    std::string job;

    bool operator==(const LastDocument&) const = default;
};

/// The file's content. It ends in a check of the rest, which tells a whole file from a damaged one.
std::string lastDocumentFileText(const LastDocument& last);

/// Nothing for a text that is damaged, or that `lastDocumentFileText` did not write.
std::optional<LastDocument> parseLastDocumentFile(std::string_view text);

/// "lastDocument.ini" in the program's folder.
std::string lastDocumentPath();

}  // namespace nolta::qm3100::bll
