// rk3100-bench: measures what the program adds to the work that it cannot avoid. See docs/performance.md.

#include <cstdio>
#include <exception>
#include <string_view>

#include <fmt/core.h>

#include "bench/history.h"
#include "bench/receipts.h"
#include "bench/soak.h"

namespace {

namespace fs = std::filesystem;
using namespace nolta::bench;

// kUsage states the same number, so change both together.
constexpr int kSoakReceipts = 10'000;

constexpr std::string_view kUsage = R"(Usage: rk3100-bench [--soak]

Prints, for each of four pairs of runs, its name, the ratio and the two medians.
With --soak it sells 10,000 receipts instead, and prints what they have added to the
resident memory, the file descriptors and the threads.
It works in the folder bench/ of the build tree.
)";

/// In the build tree and not among the temporary files, where a sync may never reach a disk.
const fs::path kFolder = RK3100_BENCH_FOLDER;

// A folder that does not exist yet is no error. It is deleted and not made anew, so whoever gets
// the path starts with nothing there.
fs::path emptied(const fs::path& folder)
{
    fs::remove_all(folder);
    return folder;
}

void print(std::string_view name, const Comparison& pair, std::string_view remark = "")
{
    // Above 1 the measured run is the slower: 12 ms against 8 ms print 1.50.
    fmt::print("{:<17} {:5.2f} {:8.3f} ms {:8.3f} ms{}\n", name, pair.ratio(), pair.measured.count(),
               pair.reference.count(), remark);
    // Into a pipe or a file the output would be held back, and the next pair may take minutes.
    std::fflush(stdout);
}

void reportRatios()
{
    const ReceiptFigures receipts = measureReceipts(emptied(kFolder / "shop"));
    print("receipt_vs_floor", receipts.againstFloor,
          fmt::format("  ({} ms of fixed pauses skipped)", receipts.skippedPauses.count()));
    print("items_500_vs_10", receipts.longAgainstShort);

    // Takes kFolder as it stands, since emptying it would throw away the databases that are slow
    // to make. Just the subfolders for the shop and the soak are emptied.
    const HistoryFigures history = measureHistory(kFolder);
    print("closure_1m_vs_1k", history.closure);
    print("open_1m_vs_1k", history.opening);
}

void reportSoak()
{
    // Comes first in this mode, as soak() forks and must find no other thread running.
    const auto [before, after] = soak(emptied(kFolder / "soak"), kSoakReceipts);
    const auto printGrowth = [](std::string_view name, long first, long last) {
        // The growth leads and carries its sign: 12 descriptors that become 15 print +3, 12 and
        // 15.
        fmt::print("{:<17} {:+6} {:8} {:8}\n", name, last - first, first, last);
    };
    printGrowth("resident_kib", before.residentKib, after.residentKib);
    printGrowth("file_descriptors", before.descriptors, after.descriptors);
    printGrowth("threads", before.threads, after.threads);
}

}  // namespace

int main(int argc, char* argv[])
try {
    if (argc == 1) {
        reportRatios();
    } else if (argc == 2 && std::string_view(argv[1]) == "--soak") {
        reportSoak();
    } else if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        fmt::print("{}", kUsage);
    } else {
        // Status 2 tells a wrong command line from a failed measurement, which gives 1.
        fmt::print(stderr, "{}", kUsage);
        return 2;
    }
    return 0;
} catch (const std::exception& error) {
    fmt::print(stderr, "rk3100-bench: {}\n", error.what());
    return 1;
}
