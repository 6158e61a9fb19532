#pragma once

#include <functional>
#include <vector>

#include "promise/audit.h"

namespace nolta::test {

/// A till that is put through one fault after another, and audited after each.
class Trial : public Till {
public:
    explicit Trial(sim::ShopOptions options = {});
    ~Trial();

    /// Hands the next sale over, and waits until it is done. `meanwhile` runs before the program has seen the job.
    Sale sell(int itemCount = 1, const std::function<void()>& meanwhile = {});

    /// Removes the devices' faults and has the operator reconnect. Expects that the next job then simply works, and
    /// that the promise holds for the sales since the last recovery. Returns the fate of the last of these.
    Fate recover();

private:
    /// The sections of "pending.ini" that mark a job.
    std::vector<std::string> markedJobs() const;
    std::string takeTold();

    int serial_ = 0;
    std::vector<Sale> sales_;
};

}  // namespace nolta::test
