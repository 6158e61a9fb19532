#pragma once

#include <QWidget>

#include "ui/common/icons.h"

class QLabel;

namespace nolta::qm3100::ui {

class BusyIndicator;

/// Says in words what the tray icon shows, for a desktop that has no tray.
class StatePanel final : public QWidget {
public:
    StatePanel();

    void showState(TrayImage image);
    void showProcessing(bool processing);

private:
    QLabel* picture_;
    QLabel* labelState_;
    QLabel* labelProcess_;
    BusyIndicator* indicatorProcess_;
};

}  // namespace nolta::qm3100::ui
