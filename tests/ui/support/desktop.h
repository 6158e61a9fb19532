#pragma once

#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/sandbox.h"
#include "ui/common/application.h"

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace nolta::test {

/// A message box that was shown. Its text is in UTF-8, trimmed, with LF for CR LF.
struct ShownBox {
    std::string title;
    std::string text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

/// The application, off screen and in its own style, with an operator who closes every message box.
/// It puts the language files into the sandbox but loads none. Make it before any window or model.
class Desktop {
public:
    explicit Desktop(const Sandbox& sandbox);

    /// Presses these buttons in the next boxes that offer a choice. Without one the operator presses Enter.
    void answer(std::initializer_list<QMessageBox::StandardButton> buttons);

    // The boxes shown since either was last called.
    std::vector<ShownBox> takeBoxes();
    std::vector<std::string> takeTexts();

    /// Waits for a box, and returns the oldest that has not been taken.
    ShownBox nextBox();

    /// Boxes with this text are closed like any other, but not remembered.
    std::string overlookedText;

    /// Runs while a box is open, before it is closed.
    std::function<void(QMessageBox&)> onBox;

    /// While it holds for the box in front, the operator leaves that box alone, and looks again a moment later.
    std::function<bool(QMessageBox&)> leavesOpen;

private:
    void closeOpenBox();

    std::string arguments_[3] = {"rk3100", "-platform", "offscreen"};
    char* argv_[4] = {arguments_[0].data(), arguments_[1].data(), arguments_[2].data(), nullptr};
    int argc_ = 3;
    qm3100::ui::Application application_{argc_, argv_};
    QTimer operator_;
    std::deque<QMessageBox::StandardButton> answers_;
    std::vector<ShownBox> boxes_;
};

/// Runs the event loop until the condition holds. False when it still does not after a minute.
[[nodiscard]] bool waitFor(const std::function<bool()>& condition);

/// The control of that component name. Throws when there is none of that type.
template <typename Control = QWidget>
Control& find(const QObject& window, const QString& name)
{
    auto* control = window.findChild<Control*>(name);
    if (!control)
        throw std::out_of_range("No control named " + name.toStdString());
    return *control;
}

/// The "text" property of a label, field, button or action, in UTF-8.
std::string textOf(const QObject& window, const QString& name);

/// Presses the button as the operator would. Throws when it is hidden or disabled.
void click(const QObject& window, const QString& name);

/// For a window that `open` shows modally: runs `use` once it is on view, and then closes it if it still is.
/// Returns whether it came on view.
bool whileShown(QWidget& window, const std::function<void()>& open, const std::function<void()>& use);

/// Saves "<name>.png" in the folder that RK3100_SCREENSHOTS names, if that is set.
void screenshot(QWidget& window, const std::string& name);

}  // namespace nolta::test
