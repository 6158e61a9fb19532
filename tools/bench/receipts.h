#pragma once

#include <chrono>
#include <filesystem>

#include "bench/comparison.h"

namespace nolta::bench {

struct ReceiptFigures {
    Comparison againstFloor;
    std::chrono::milliseconds skippedPauses;  ///< Of one short receipt.
    Comparison longAgainstShort;
};

/// Times receipts of 10 and of 500 items, from the POS's first byte until the last line is on the paper.
/// The folder becomes the shop's.
ReceiptFigures measureReceipts(const std::filesystem::path& folder);

}  // namespace nolta::bench
