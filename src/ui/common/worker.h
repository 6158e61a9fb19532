#pragma once

#include <memory>
#include <thread>

#include "platform/main_thread.h"

namespace nolta::qm3100::ui {

/// Runs one task at a time off the main thread. Its members are for the main thread.
class Worker {
public:
    Worker() = default;
    ~Worker() { join(); }

    /// False, with nothing done, while a task runs. What `work` raises is logged and reported to the user interface.
    /// Either way `done` follows on the main thread, when `isRunning` is false again.
    bool start(platform::Task work, platform::Task done = {});

    bool isRunning() const { return run_ != nullptr; }

    /// Waits for the task, serving its synchronised calls. A `done` that has not run yet is dropped.
    void join();

private:
    void finish();

    std::thread thread_;
    std::shared_ptr<platform::Task> run_;  ///< Holds `done` while a task runs.
};

}  // namespace nolta::qm3100::ui
