#include "ui/common/application.h"

#include <QTimer>
#include <clocale>

#include "ui/common/handlers.h"
#include "ui/common/icons.h"

namespace nolta::qm3100::ui {
namespace {

struct TaskEvent final : QEvent {
    TaskEvent(std::chrono::milliseconds taskDelay, platform::Task postedTask)
        : QEvent(QEvent::User), delay(taskDelay), task(std::move(postedTask))
    {}

    std::chrono::milliseconds delay;
    platform::Task task;
};

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // Qt has adopted the user's locale, under which amounts would be written with a comma.
    std::setlocale(LC_NUMERIC, "C");
    setQuitOnLastWindowClosed(false);
    setWindowIcon(programIcon());
}

void Application::postAfter(std::chrono::milliseconds delay, platform::Task task)
{
    postEvent(this, new TaskEvent(delay, std::move(task)));  // Qt owns a posted event.
}

void Application::customEvent(QEvent* event)
{
    auto* posted = dynamic_cast<TaskEvent*>(event);
    if (!posted)
        return;
    if (posted->delay == std::chrono::milliseconds::zero())
        runGuarded(posted->task);
    else
        QTimer::singleShot(posted->delay, Qt::PreciseTimer, this, guarded(std::move(posted->task)));
}

}  // namespace nolta::qm3100::ui
