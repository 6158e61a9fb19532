#pragma once

#include <chrono>
#include <functional>

namespace nolta::bench {

using Stopwatch = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

/// Does something once, and tells how long the part that counts took.
using Run = std::function<Milliseconds()>;

Milliseconds timeOf(const std::function<void()>& work);

/// The medians of two things that were measured side by side.
struct Comparison {
    Milliseconds measured;
    Milliseconds reference;

    double ratio() const { return measured / reference; }
};

/// Runs the two by turns, so that other load on the computer hits both alike.
Comparison compare(const Run& measured, const Run& reference, int rounds);

}  // namespace nolta::bench
