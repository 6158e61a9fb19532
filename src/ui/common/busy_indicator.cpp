/*
 * Draws a ring with a quarter arc that an endless animation carries round. Each new value of
 * `turn_` asks for a repaint, and `paintEvent` takes that value as the arc's starting angle.
 */
#include "ui/common/busy_indicator.h"

#include <QPainter>

namespace nolta::qm3100::ui {
namespace {

constexpr int kFullCircle = 360 * 16;  // Qt measures arcs in sixteenths of a degree.
constexpr int kMillisecondsPerTurn = 1000;

}  // namespace

BusyIndicator::BusyIndicator(int diameter)
{
    setFixedSize(diameter, diameter);
    // Qt's angles grow anticlockwise, so counting down turns the arc clockwise.
    turn_.setStartValue(kFullCircle);
    turn_.setEndValue(0);
    turn_.setDuration(kMillisecondsPerTurn);
    turn_.setLoopCount(-1);
    connect(&turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void BusyIndicator::setAnimating(bool animating)
{
    if (animating)
        turn_.start();
    else
        turn_.stop();
    // A stopped animation sends no more values, so this repaint is what clears the ring.
    update();
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    if (!isAnimating())
        return;
    const double thickness = width() / 8.0;
    // A pen straddles its line: at 24 pixels the thickness is 3, and the stroke ends 1.5 pixels
    // inside the edge.
    const QRectF ring = QRectF(rect()).adjusted(thickness, thickness, -thickness, -thickness);
    const QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
    QColor track = accent;
    track.setAlphaF(0.2F);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(track, thickness));
    painter.drawEllipse(ring);
    painter.setPen(QPen(accent, thickness, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, turn_.currentValue().toInt(), kFullCircle / 4);
}

}  // namespace nolta::qm3100::ui
