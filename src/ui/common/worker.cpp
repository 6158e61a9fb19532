/*
 * Runs work on a thread of its own, then posts finish() to the main thread, which calls done.
 * Since join() drops run_, a finish still queued finds its run expired and done is skipped.
 */
#include "ui/common/worker.h"

#include <utility>

#include "model/errors.h"

namespace nolta::qm3100::ui {

bool Worker::start(platform::Task work, platform::Task done)
{
    if (isRunning())
        return false;
    run_ = std::make_shared<platform::Task>(std::move(done));
    thread_ = std::thread([this, work = std::move(work), run = std::weak_ptr(run_)] {
        bll::runReported(work);
        platform::mainThread().post([this, run] {
            if (!run.expired())
                finish();
        });
    });
    return true;
}

void Worker::finish()
{
    if (thread_.joinable())
        thread_.join();
    // Empties run_ before done is called, so that done finds this run over.
    const platform::Task done = std::move(*std::exchange(run_, nullptr));
    if (done)
        done();
}

void Worker::join()
{
    if (thread_.joinable())
        platform::mainThread().join(thread_);
    run_.reset();
}

}  // namespace nolta::qm3100::ui
