/*
 * Plays the operator for tests with real windows. A timer looks for a modal message box every few
 * milliseconds, records it and presses a button, which lets code blocked in that box's event loop
 * go on. Tests queue their choices beforehand and collect the recorded boxes afterwards. The
 * helpers for waiting and for modal windows rely on the same event loop, so nothing here works
 * while the main thread is blocked outside it.
 */
#include "ui/support/desktop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <utility>

#include "support/source_tree.h"
#include "ui/common/styles.h"

#ifdef __SANITIZE_THREAD__
/// Qt and GLib are not built with the sanitizer, which therefore sees no lock between the painting threads.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so\ncalled_from_lib:libQt6Gui.so\ncalled_from_lib:libglib-2.0.so\nrace:QEvent::"
           "type\n";
}
#endif

namespace nolta::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kPollInterval = 5ms;
constexpr auto kPatience = 60s;

}  // namespace

Desktop::Desktop(const Sandbox& sandbox)
{
    using std::filesystem::copy_options;
    // Without overwrite_existing, copy would throw on a file that the sandbox already has.
    for (const char* name : {"SK.lang", "EN.lang", "rk3100win.vsf", "assets"})
        copy(builtFile(name), sandbox.folder() / name, copy_options::recursive | copy_options::overwrite_existing);
    qm3100::ui::applyStyle("RK3100WIN");
    QObject::connect(&operator_, &QTimer::timeout, [this] { closeOpenBox(); });
    operator_.start(kPollInterval);
}

void Desktop::answer(std::initializer_list<QMessageBox::StandardButton> buttons)
{
    answers_.insert(answers_.end(), buttons);
}

std::vector<ShownBox> Desktop::takeBoxes()
{
    return std::exchange(boxes_, {});
}

std::vector<std::string> Desktop::takeTexts()
{
    std::vector<std::string> texts;
    for (const ShownBox& box : takeBoxes())
        texts.push_back(box.text);
    return texts;
}

ShownBox Desktop::nextBox()
{
    if (!waitFor([this] { return !boxes_.empty(); }))
        throw std::runtime_error("No message box came");
    const ShownBox box = boxes_.front();
    boxes_.erase(boxes_.begin());
    return box;
}

void Desktop::closeOpenBox()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || (leavesOpen && leavesOpen(*box)))
        return;
    // Runs for overlooked boxes too, and before the box is recorded.
    if (onBox)
        onBox(*box);
    if (box->text().toStdString() != overlookedText)
        boxes_.push_back({box->windowTitle().toStdString(), box->text().toStdString(), box->icon()});
    QAbstractButton* button = box->defaultButton() ? box->defaultButton() : box->buttons().first();
    // A box with a single button uses up no answer. With Cancel queued, a plain OK box is closed
    // by its OK, and Cancel waits for the next box that offers a choice.
    if (box->buttons().size() > 1 && !answers_.empty()) {
        button = box->button(answers_.front());
        answers_.pop_front();
    }
    button->click();
}

bool waitFor(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(kPatience);
    // The condition is tested first, so one that holds already returns without running the event
    // loop.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(1);
    }
    return true;
}

std::string textOf(const QObject& window, const QString& name)
{
    // An object without a text property gives an empty string, not an error.
    return find<QObject>(window, name).property("text").toString().toStdString();
}

void click(const QObject& window, const QString& name)
{
    auto& button = find<QAbstractButton>(window, name);
    // click does nothing on a disabled button, so the mistake would otherwise pass unnoticed.
    if (!button.isVisible() || !button.isEnabled())
        throw std::logic_error("The operator cannot press " + name.toStdString());
    button.click();
}

bool whileShown(QWidget& window, const std::function<void()>& open, const std::function<void()>& use)
{
    bool shown = false;
    std::exception_ptr failure;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The flag is set before use runs, and only once the window is visible, so use runs at
        // most once however many ticks follow.
        if (!window.isVisible() || std::exchange(shown, true))
            return;
        try {
            use();
        } catch (...) {
            // An exception must not pass through Qt's event loop. It is kept until open has
            // returned, and thrown again there.
            failure = std::current_exception();
        }
        // A window may refuse to close. Hiding it ends its modal loop all the same, without which
        // open would not return.
        if (window.isVisible() && !window.close())
            window.hide();
    });
    watch.start(kPollInterval);
    open();
    if (failure)
        std::rethrow_exception(failure);
    return shown;
}

void screenshot(QWidget& window, const std::string& name)
{
    const QString folder = qEnvironmentVariable("RK3100_SCREENSHOTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    // Delivers pending style and layout changes, which the picture would otherwise lack.
    for (const auto type : {QEvent::ApplicationPaletteChange, QEvent::LayoutRequest})
        QCoreApplication::sendPostedEvents(nullptr, type);
    window.grab().save(QDir(folder).filePath(QString::fromStdString(name + ".png")));
}

}  // namespace nolta::test
