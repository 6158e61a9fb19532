#include "ui/config/widgets/toggle_switch.h"

#include <QApplication>
#include <QPainter>

namespace nolta::qm3100::ui {

ToggleSwitch::ToggleSwitch(const char* name)
{
    setObjectName(name);
    setFixedSize(ToggleSwitch::sizeHint());
}

void ToggleSwitch::setReadOnly()
{
    readOnly_ = true;
    setFocusPolicy(Qt::NoFocus);
}

void ToggleSwitch::nextCheckState()
{
    if (!readOnly_)
        QCheckBox::nextCheckState();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const QPalette colours = QApplication::palette();
    const QColor ink = colours.color(QPalette::Active, QPalette::WindowText);
    const auto drawPill = [](QPainter& painter, const QRectF& box) {
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    };

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hasFocus()) {
        painter.setPen(QPen(ink, 1.2));
        drawPill(painter, QRectF(rect()).adjusted(0.8, 0.8, -0.8, -0.8));
    }

    const QRectF track = QRectF(rect()).adjusted(3, 3, -3, -3);
    painter.setOpacity(isEnabled() && !readOnly_ ? 1.0 : 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? colours.color(QPalette::Active, QPalette::Highlight) : QColor(128, 132, 138));
    drawPill(painter, track);

    const qreal radius = track.height() / 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(isChecked() ? track.right() - radius : track.left() + radius, track.center().y()),
                        radius - 3, radius - 3);
}

}  // namespace nolta::qm3100::ui
