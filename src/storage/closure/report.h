#pragma once

#include <span>
#include <string>

#include "storage/closure_figures.h"

namespace nolta::qm3100::dal {

struct ReportLayout {
    int width = 40;                             ///< In characters. What does not fit is written whole, never cut.
    std::span<const std::string> tenderLabels;  ///< Entry i names the payment tag i + 1.
    bool printZeroLines = false;                ///< Whether optional lines appear even when their amount is zero.
};

/// The printable text of a closure, dated now: code page 1250, each line ended by CR LF.
std::string formatClosureReport(const ClosureFigures& figures, const ReportLayout& layout);

}  // namespace nolta::qm3100::dal
