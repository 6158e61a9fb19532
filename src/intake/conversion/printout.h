#pragma once

#include <map>
#include <string>
#include <vector>

namespace nolta::qm3100::dal {

/// The amount paid with each tender, by the tender's number: 1 is "tender0" of the configuration, normally cash.
using TenderAmounts = std::map<int, double>;

/// How a document is paid, once its cash has been rounded.
struct Tenders {
    TenderAmounts tenderAmounts;
    double otherTendersTotal = 0;  ///< What all tenders but the rounding tender have paid.
    double cashRounding = 0;       ///< What rounding has added to the total, such as -0.02.
};

struct Printout {
    /// With an eKasa block: four bytes, the document, the block, the footer and 40 NULs. The four bytes are two
    /// big-endian 16-bit offsets into the text after them, where the block starts and ends. Without a block: the
    /// document alone.
    std::string text;

    /// The payments to record: those given, with the rounding tender's amount as it was printed.
    TenderAmounts tenderAmounts;

    /// The amount of each total line, as it stands in the text.
    std::vector<std::string> totals;

    /// What the job holds before its document-kind record, such as a printer reset. It goes to the printer ahead of
    /// everything else, the printer's own set-up included, and takes no place in `text`.
    std::string leadingCommands;
};

}  // namespace nolta::qm3100::dal
