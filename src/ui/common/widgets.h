#pragma once

#include <QString>
#include <utility>

class QLabel;
class QPushButton;

namespace nolta::qm3100::ui {

/// A new control under its component name, to be owned by the layout or the parent that it is given to.
template <typename Widget, typename... Arguments>
Widget* named(const QString& name, Arguments&&... arguments)
{
    auto* widget = new Widget(std::forward<Arguments>(arguments)...);
    widget->setObjectName(name);
    return widget;
}

// These set a control apart in every style, and return it.

/// Larger and bold.
QLabel* asHeading(QLabel* label, double scale = 1.3);

/// Quieter than the text around it.
QLabel* asHint(QLabel* label);

/// The one button for which the window was opened.
QPushButton* asPrimary(QPushButton* button);

}  // namespace nolta::qm3100::ui
