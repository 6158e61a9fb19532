#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace nolta::qm3100::ui {

/// A turning ring. It keeps its room in the layout, and draws nothing, while it is stopped.
class BusyIndicator final : public QWidget {
public:
    explicit BusyIndicator(int diameter = 24);

    void setAnimating(bool animating);
    bool isAnimating() const { return turn_.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation turn_;
};

}  // namespace nolta::qm3100::ui
