#include "ui/config/widgets/card.h"

namespace nolta::qm3100::ui {
namespace {

constexpr int kGap = 12;
constexpr int kFieldWidth = 170;

QLayout* captionWithHint(const Caption& caption, QWidget& control)
{
    QLabel* label = makeLabel(caption);
    if (caption.key == control.objectName())
        label->setObjectName(caption.key + "Label");
    label->setWordWrap(true);
    label->setBuddy(&control);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(label);
    texts->addWidget(asHint(makeOptionalLabel(control.objectName() + "Hint")));
    return texts;
}

}  // namespace

Section::Section(const char* name) : rows_(new QVBoxLayout(this))
{
    setObjectName(name);
    setProperty("section", true);
    rows_->setContentsMargins(14, 12, 14, 12);
    rows_->setSpacing(10);
    rows_->addWidget(asHeading(makeOptionalLabel(name), 1.05));
}

void Section::addRow(QBoxLayout::Direction direction, const Caption& caption, QWidget& control, QWidget* beside)
{
    const bool sideBySide = direction == QBoxLayout::LeftToRight;
    const bool isField = qobject_cast<QLineEdit*>(&control) || qobject_cast<QComboBox*>(&control);
    if (sideBySide && isField && control.minimumWidth() == 0)
        control.setFixedWidth(kFieldWidth);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(6);
    controls->addWidget(&control, 1);
    if (beside)
        controls->addWidget(beside);

    auto* row = new QWidget;
    auto* layout = new QBoxLayout(direction, row);
    layout->setContentsMargins({});
    layout->setSpacing(sideBySide ? kGap : 4);
    layout->addLayout(captionWithHint(caption, control), sideBySide ? 1 : 0);
    layout->addLayout(controls);
    rows_->addWidget(row);
}

void Section::addButtons(std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    rows_->addLayout(row);
    row->addStretch();
    for (QWidget* button : buttons)
        row->addWidget(button);
}

void hideRow(QWidget* control)
{
    control->parentWidget()->hide();
}

Card::Card(const char* name) : columns_{new QVBoxLayout, new QVBoxLayout}
{
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setWidget(new QWidget);

    auto* sheet = new QHBoxLayout(widget());
    sheet->setContentsMargins({});
    sheet->setSpacing(kGap);
    for (QVBoxLayout* column : columns_) {
        column->addStretch();
        sheet->addLayout(column, 1);
    }
}

}  // namespace nolta::qm3100::ui
