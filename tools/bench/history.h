#pragma once

#include <filesystem>

#include "bench/comparison.h"

namespace nolta::bench {

/// A sales database of 1,000,000 receipts against one of 1,000.
struct HistoryFigures {
    Comparison closure;  ///< A daily closure of the last 500.
    Comparison opening;
};

/// The two databases are kept in the folder. Making them, the first time, takes minutes.
HistoryFigures measureHistory(const std::filesystem::path& folder);

}  // namespace nolta::bench
