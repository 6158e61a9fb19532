#pragma once

#include <filesystem>

namespace nolta::bench {

/// What this process holds.
struct Footprint {
    long residentKib = 0;
    long descriptors = 0;
    long threads = 0;
};

struct SoakFigures {
    Footprint before;  ///< After one receipt, which loads the libraries' code and the keys.
    Footprint after;
};

/// Sells that many receipts of 10 items. The simulators, which remember everything, get a process of their own, so
/// this must be called before any thread is started. The folder becomes the shop's.
SoakFigures soak(const std::filesystem::path& folder, int receipts);

}  // namespace nolta::bench
