/*
 * Marks controls by font, palette role and dynamic properties, which a style sheet can select by.
 */
#include "ui/common/widgets.h"

#include <QLabel>
#include <QPushButton>

namespace nolta::qm3100::ui {
namespace {

void embolden(QWidget& widget, double scale)
{
    // Changes a copy of the widget's own font, so the family stays; a scale of 1.3 makes 10 points
    // 13.
    QFont font = widget.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * scale);
    widget.setFont(font);
}

}  // namespace

QLabel* asHeading(QLabel* label, double scale)
{
    embolden(*label, scale);
    return label;
}

QLabel* asHint(QLabel* label)
{
    label->setProperty("hint", true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QPushButton* asPrimary(QPushButton* button)
{
    button->setProperty("primary", true);
    embolden(*button, 1);
    return button;
}

}  // namespace nolta::qm3100::ui
