#pragma once

#include <QCheckBox>

namespace nolta::qm3100::ui {

/// A check box drawn as a sliding switch. It has no text of its own.
class ToggleSwitch : public QCheckBox {
public:
    explicit ToggleSwitch(const char* name);

    /// From now on it only shows a state.
    void setReadOnly();

    QSize sizeHint() const override { return {46, 26}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    bool hitButton(const QPoint& point) const override { return rect().contains(point); }
    void nextCheckState() override;
    void paintEvent(QPaintEvent*) override;

    bool readOnly_ = false;
};

}  // namespace nolta::qm3100::ui
