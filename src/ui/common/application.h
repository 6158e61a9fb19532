#pragma once

#include <QApplication>

#include "platform/main_thread.h"

namespace nolta::qm3100::ui {

/// Qt's event loop as the program's main thread. Closing the last window does not end it.
class Application final : public QApplication, public platform::MainThread {
public:
    Application(int& argc, char** argv);

    void postAfter(std::chrono::milliseconds delay, platform::Task task) override;

protected:
    void customEvent(QEvent* event) override;
};

}  // namespace nolta::qm3100::ui
