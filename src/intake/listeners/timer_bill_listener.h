#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/errors.h"
#include "intake/listeners/bill_listener.h"
#include "platform/main_thread.h"

namespace nolta {
struct Configuration;
}

namespace nolta::qm3100::dal {

/// Polls for job files, and for the "terminate" file in the program's folder, on the main thread.
///
/// Without a prefix the job is the file at `inputPath`. With one, the jobs are the files in that path's folder that
/// have the prefix and the path's extension, in the order of their names. A bill that its receiver drops unfinished
/// is offered again, before any other. What can never be a bill is put aside, as `isReadableBillFile` says, and offered
/// once as a refused bill, so that the POS learns that its job failed.
class TimerBillListener : public IBillListener {
public:
    TimerBillListener(std::string inputPath, std::chrono::milliseconds interval, std::string prefix, bool deas,
                      BillCallbacks callbacks);

    std::unique_ptr<IBillLoader> nextLoader() override;
    void reply(std::string_view /*text*/) override {}
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }

private:
    void onTimer();
    bool findBill();
    void listBills();
    bool dropUnreadable();
    void checkTerminateFile() const;

    const std::string inputPath_;
    const std::string prefix_;
    const bool deas_;
    const BillCallbacks callbacks_;
    std::deque<std::string> pendingFiles_;
    std::optional<FmException> refusal_;  ///< Of a file put aside, which is offered as a job that fails.
    platform::Timer timer_;               ///< Last, so that it ends before what its tick uses.
};

/// Whether the folder listener of these settings takes its jobs from that path: the job file or, with a prefix, a file
/// in its folder that has the prefix and its extension. The path must name it in the same words as the settings do.
bool isListenersJobFile(const Configuration& settings, std::string_view path);

/// The files that the folder listener of these settings would take as jobs now; none for another listener.
std::vector<std::string> listenersJobFiles(const Configuration& settings);

}  // namespace nolta::qm3100::dal
