#pragma once

#include <QString>

class QWidget;

namespace nolta::qm3100::ui {

/// The sections, the navigation column and the tabs, in the colours of the style in use.
QString configStyleSheet();

/// Makes Tab follow the layouts, whatever the order in which the controls were made.
void orderTabsByLayout(QWidget& window);

}  // namespace nolta::qm3100::ui
