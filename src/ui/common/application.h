#pragma once

#include <QApplication>
#include <deque>
#include <mutex>

#include "platform/main_thread.h"

namespace nolta::qm3100::ui {

/// Qt's event loop as the program's main thread. Closing the last window does not end it.
class Application final : public QApplication, public platform::MainThread {
public:
    Application(int& argc, char** argv);

    void postAfter(std::chrono::milliseconds delay, platform::Task task) override;

protected:
    void customEvent(QEvent* event) override;

private:
    struct Posted {
        std::chrono::milliseconds delay;
        platform::Task task;
    };

    Posted takePosted();

    // One event is posted for each entry. The tasks do not travel in the events, since ThreadSanitizer cannot see
    // Qt's own locks and would take every hand-over for a race.
    std::mutex mutex_;
    std::deque<Posted> posted_;
};

}  // namespace nolta::qm3100::ui
