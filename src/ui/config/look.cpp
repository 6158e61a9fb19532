#include "ui/config/look.h"

#include <QApplication>
#include <QLayout>
#include <QScrollArea>

namespace nolta::qm3100::ui {
namespace {

constexpr char kStyleSheet[] = R"(
QFrame[section="true"] { background: @sheet; border: 1px solid @line; border-radius: 8px; }
QLabel[hint="true"] { font-size: @smallpt; }
#labelWrongPass { color: #d93a3a; font-weight: bold; }
QHeaderView::section { background: palette(window); border: 0; border-bottom: 1px solid @line; padding: 5px 6px; }
QTreeView::item { padding: 4px 2px; }

#panelLeft { background: palette(base); border-right: 1px solid @line; min-width: 184px; }
QPushButton[navigation="true"] {
    background: transparent; border: 2px solid transparent; border-radius: 6px; padding: 9px 10px; outline: 0;
    text-align: left;
}
QPushButton[navigation="true"]:hover { background: palette(window); }
QPushButton[navigation="true"]:checked { background: @tint; font-weight: bold; }
QPushButton[navigation="true"]:focus { border-color: palette(highlight); }

QWidget[tabs="true"] { border-bottom: 1px solid @line; }
QWidget[tabs="true"] > QPushButton {
    background: transparent; border: 0; border-bottom: 3px solid transparent; border-radius: 0; padding: 8px 18px;
    outline: 0; font-weight: bold; color: @quiet;
}
QWidget[tabs="true"] > QPushButton:checked { border-color: palette(highlight); color: palette(window-text); }
QWidget[tabs="true"] > QPushButton:hover, QWidget[tabs="true"] > QPushButton:focus { background: @tint; }
)";

QString translucent(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour.name(QColor::HexArgb);
}

/// A dark style draws no visible frame round a field, so there a section must not have the fields' colour.
QColor sectionColour(const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    return base.lightnessF() < 0.5F ? palette.color(QPalette::Window).lighter(120) : base;
}

void collectControls(QLayout* layout, QWidgetList& controls);

void collectControls(QWidget* widget, QWidgetList& controls)
{
    if (auto* area = qobject_cast<QScrollArea*>(widget))
        collectControls(area->widget(), controls);
    else if (widget->focusPolicy() & Qt::TabFocus)
        controls << widget;
    else
        collectControls(widget->layout(), controls);
}

void collectControls(QLayout* layout, QWidgetList& controls)
{
    for (int i = 0; layout && i < layout->count(); ++i) {
        if (QWidget* widget = layout->itemAt(i)->widget())
            collectControls(widget, controls);
        else
            collectControls(layout->itemAt(i)->layout(), controls);
    }
}

}  // namespace

QString configStyleSheet()
{
    const QPalette palette = QApplication::palette();
    return QString(kStyleSheet)
        .replace("@sheet", sectionColour(palette).name())
        .replace("@line", translucent(palette.color(QPalette::WindowText), 36))
        .replace("@tint", translucent(palette.color(QPalette::Highlight), 44))
        .replace("@quiet", palette.color(QPalette::PlaceholderText).name())
        .replace("@small", QString::number(QApplication::font().pointSizeF() * 0.9));
}

void orderTabsByLayout(QWidget& window)
{
    QWidgetList controls;
    collectControls(window.layout(), controls);
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

}  // namespace nolta::qm3100::ui
