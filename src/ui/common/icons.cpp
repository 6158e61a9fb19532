#include "ui/common/icons.h"

#include <QPainter>

namespace nolta::qm3100::ui {
namespace {

// Everything is drawn on a square of this many units.
constexpr double kCanvas = 64;

/// A slip of paper that is torn off at the bottom.
QPolygonF receiptOutline()
{
    constexpr int kCorners = 8;
    QPolygonF outline({{14, 9}, {50, 9}});
    for (int corner = 0; corner <= kCorners; ++corner)
        outline << QPointF(50 - corner * 36.0 / kCorners, corner % 2 == 0 ? 56 : 51);
    return outline;
}

/// Each list of points is one stroke.
using Sign = std::initializer_list<QList<QPointF>>;

QIcon tile(const QColor& colour, Sign sign, double strokeWidth)
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / kCanvas, size / kCanvas);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(0, 0, kCanvas, kCanvas), 13, 13);
        painter.setBrush(Qt::white);
        painter.drawPolygon(receiptOutline());
        painter.setPen(QPen(colour, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const QList<QPointF>& stroke : sign)
            painter.drawPolyline(stroke);
        painter.end();
        icon.addPixmap(pixmap);
        icon.addPixmap(pixmap, QIcon::Disabled);  // The window is disabled during a bill, and its sign must still show.
    }
    return icon;
}

}  // namespace

QIcon programIcon()
{
    return tile(QColor(0x1F5FBF), {{{22, 20}, {42, 20}}, {{22, 30}, {42, 30}}, {{22, 40}, {33, 40}}}, 4);
}

QIcon stateIcon(TrayImage image)
{
    if (image == TrayImage::Ready)
        return tile(QColor(0x1E8E4E), {{{22, 31}, {29, 38}, {42, 22}}}, 6);
    if (image == TrayImage::Attention)
        return tile(QColor(0xD1342B), {{{32, 18}, {32, 31}}, {{32, 41}, {32, 41.1}}}, 7);
    return tile(QColor(0xD98200), {{{32, 18}, {32, 41}}, {{23, 33}, {32, 42}, {41, 33}}}, 6);
}

}  // namespace nolta::qm3100::ui
