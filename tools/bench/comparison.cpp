/*
 * Times work on the steady clock and boils two interleaved series down to their medians, which a
 * few stalled rounds barely move.
 */
#include "bench/comparison.h"

#include <algorithm>
#include <vector>

namespace nolta::bench {
namespace {

Milliseconds median(std::vector<Milliseconds> times)
{
    std::ranges::sort(times);
    // Of four times it takes the third. There must be at least one, so compare() needs one round
    // or more.
    return times[times.size() / 2];
}

}  // namespace

Milliseconds timeOf(const std::function<void()>& work)
{
    const auto start = Stopwatch::now();
    work();
    return Stopwatch::now() - start;
}

Comparison compare(const Run& measured, const Run& reference, int rounds)
{
    std::vector<Milliseconds> measuredTimes;
    std::vector<Milliseconds> referenceTimes;
    for (int round = 0; round < rounds; ++round) {
        measuredTimes.push_back(measured());
        referenceTimes.push_back(reference());
    }
    return {median(measuredTimes), median(referenceTimes)};
}

}  // namespace nolta::bench
