#include "ui/common/application.h"

#include <QTimer>
#include <clocale>

#include "ui/common/handlers.h"
#include "ui/common/icons.h"

namespace nolta::qm3100::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // Qt has adopted the user's locale, under which amounts would be written with a comma.
    std::setlocale(LC_NUMERIC, "C");
    setQuitOnLastWindowClosed(false);
    setWindowIcon(programIcon());
}

void Application::postAfter(std::chrono::milliseconds delay, platform::Task task)
{
    const std::lock_guard lock(mutex_);
    posted_.push_back({delay, std::move(task)});
    postEvent(this, new QEvent(QEvent::User));  // Qt owns a posted event.
}

Application::Posted Application::takePosted()
{
    const std::lock_guard lock(mutex_);
    Posted first = std::move(posted_.front());
    posted_.pop_front();
    return first;
}

void Application::customEvent(QEvent* event)
{
    if (event->type() != QEvent::User)
        return;
    auto [delay, task] = takePosted();
    if (delay == std::chrono::milliseconds::zero())
        runGuarded(task);
    else
        QTimer::singleShot(delay, Qt::PreciseTimer, this, guarded(std::move(task)));
}

}  // namespace nolta::qm3100::ui
