#pragma once

#include <QWidget>

#include "ui/common/handlers.h"

class QLabel;

namespace nolta::qm3100::ui {

class BusyIndicator;

/// What the main window shows during start-up.
class WelcomePanel final : public QWidget {
public:
    /// The handler is for a click on the maker's address or on the present step.
    explicit WelcomePanel(Handler linkClick);

    void showStep(const QString& caption);
    void translateCaptions();

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const Handler linkClick_;
    QLabel* labelWelcome_;
    QLabel* labelLoading_;
    QLabel* labelLink_;
    BusyIndicator* indicator_;
};

}  // namespace nolta::qm3100::ui
