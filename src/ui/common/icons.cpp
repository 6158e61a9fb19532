#include "ui/common/icons.h"

#include <QPainter>

namespace nolta::qm3100::ui {
namespace {

// Everything is drawn on a square of this many units.
constexpr double kCanvas = 64;

constexpr QRgb kBlue = 0x1F5FBF;
constexpr QRgb kGreen = 0x1E8E4E;
constexpr QRgb kAmber = 0xD98200;
constexpr QRgb kRed = 0xD1342B;

/// A slip of paper that is torn off at the bottom.
QPolygonF receiptOutline()
{
    constexpr int kCorners = 8;
    QPolygonF outline;
    outline << QPointF(14, 9) << QPointF(50, 9);
    for (int corner = 0; corner <= kCorners; ++corner)
        outline << QPointF(50 - corner * 36.0 / kCorners, corner % 2 == 0 ? 56 : 51);
    return outline;
}

/// Each list of points is one stroke.
using Sign = std::initializer_list<QList<QPointF>>;

void drawSign(QPainter& painter, const QColor& colour, Sign sign, double strokeWidth)
{
    painter.setPen(QPen(colour, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QList<QPointF>& stroke : sign)
        painter.drawPolyline(stroke);
}

/// In every size, with a painter that begins without a pen and with a brush of that colour.
QIcon drawn(const QColor& colour, const auto& draw)
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / kCanvas, size / kCanvas);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
        icon.addPixmap(pixmap, QIcon::Disabled);  // The window is disabled during a bill, and its sign must still show.
    }
    return icon;
}

QIcon tile(const QColor& colour, Sign sign, double strokeWidth)
{
    return drawn(colour, [&](QPainter& painter) {
        painter.drawRoundedRect(QRectF(0, 0, kCanvas, kCanvas), 13, 13);
        painter.setBrush(Qt::white);
        painter.drawPolygon(receiptOutline());
        drawSign(painter, colour, sign, strokeWidth);
    });
}

QIcon disc(const QColor& colour, Sign sign)
{
    return drawn(colour, [&](QPainter& painter) {
        painter.drawEllipse(QRectF(2, 2, kCanvas - 4, kCanvas - 4));
        drawSign(painter, Qt::white, sign, 6);
    });
}

}  // namespace

QIcon programIcon()
{
    return tile(kBlue, {{{22, 20}, {42, 20}}, {{22, 30}, {42, 30}}, {{22, 40}, {33, 40}}}, 4);
}

QIcon stateIcon(TrayImage image)
{
    if (image == TrayImage::Ready)
        return tile(kGreen, {{{22, 31}, {29, 38}, {42, 22}}}, 6);
    if (image == TrayImage::Attention)
        return tile(kRed, {{{32, 18}, {32, 31}}, {{32, 41}, {32, 41.1}}}, 7);
    return tile(kAmber, {{{32, 18}, {32, 41}}, {{23, 33}, {32, 42}, {41, 33}}}, 6);
}

QIcon messageIcon(QStyle::StandardPixmap kind)
{
    switch (kind) {
    case QStyle::SP_MessageBoxInformation:
        return disc(kBlue, {{{32, 18}, {32, 18.1}}, {{32, 29}, {32, 46}}});
    case QStyle::SP_MessageBoxQuestion:
        return disc(kBlue,
                    {{{23, 23}, {25, 18.5}, {29, 16}, {35, 16}, {39, 18.5}, {41, 23}, {39, 28}, {32, 33}, {32, 37}},
                     {{32, 47}, {32, 47.1}}});
    case QStyle::SP_MessageBoxWarning:
        return disc(kAmber, {{{32, 18}, {32, 35}}, {{32, 46}, {32, 46.1}}});
    case QStyle::SP_MessageBoxCritical:
        return disc(kRed, {{{22, 22}, {42, 42}}, {{42, 22}, {22, 42}}});
    default:
        return {};
    }
}

}  // namespace nolta::qm3100::ui
