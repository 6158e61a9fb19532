#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "storage/interval.h"

namespace nolta::qm3100::ui {

/// YYMMDD and five digits.
inline constexpr int kDocumentNumberLength = 11;

/// In the order in which the operator is offered them.
enum class ReportKind { Dates, Numbers, Month };

/// What the operator has chosen for a summary report. Each kind reads only its own members.
struct ReportChoice {
    ReportKind kind = ReportKind::Month;
    std::optional<std::time_t> from;
    std::optional<std::time_t> to;  ///< Now, when there is none.
    std::string fromNumber;
    std::string toNumber;
};

/// Raises `FmException`, with a text for the operator, for a choice that is not complete.
be::Interval buildInterval(const ReportChoice& choice);

}  // namespace nolta::qm3100::ui
