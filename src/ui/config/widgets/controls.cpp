#include "ui/config/widgets/controls.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace nolta::qm3100::ui {
namespace {

class FocusWatcher : public QObject {
public:
    FocusWatcher(QWidget& control, QEvent::Type type, Handler handler)
        : QObject(&control), type_(type), handler_(std::move(handler))
    {
        control.installEventFilter(this);
    }

private:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_ && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            runGuarded(handler_);
        return false;
    }

    QEvent::Type type_;
    Handler handler_;
};

}  // namespace

QLabel* makeLabel(const Caption& caption)
{
    auto* label = named<QLabel>(caption.key);
    setCaption(*label, caption);
    return label;
}

QPushButton* makeButton(const Caption& caption, Handler onClick)
{
    auto* button = named<QPushButton>(caption.key);
    setCaption(*button, caption);
    button->setAutoDefault(false);
    on(button, &QPushButton::clicked, [button, onClick = std::move(onClick)] {
        if (button->underMouse())
            button->clearFocus();  // Only who works by keyboard needs to keep their place.
        if (onClick)
            onClick();
    });
    return button;
}

QLineEdit* makeEdit(const QString& name)
{
    return named<QLineEdit>(name);
}

QLineEdit* makePasswordEdit(const char* name)
{
    QLineEdit* edit = makeEdit(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLineEdit* makeNumberEdit(const char* name, int emptyValue, int maxDigits)
{
    QLineEdit* edit = makeEdit(name);
    edit->setText(QString::number(emptyValue));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance("0000000000"));
    restrictTyping(*edit, QString("[0-9]{0,%1}").arg(maxDigits));
    onExit(*edit, [edit, emptyValue] {
        if (edit->text().isEmpty())
            edit->setText(QString::number(emptyValue));
    });
    return edit;
}

void restrictTyping(QLineEdit& edit, const QString& pattern)
{
    edit.setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), &edit));
}

QPlainTextEdit* makeMemo(const char* name)
{
    auto* memo = named<QPlainTextEdit>(name);
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memo->setTabChangesFocus(true);
    return memo;
}

QComboBox* makeCombo(const char* name, const QStringList& entries)
{
    auto* combo = named<QComboBox>(name);
    combo->addItems(entries);
    return combo;
}

QDateEdit* makeDatePicker(const char* name)
{
    auto* picker = named<QDateEdit>(name);
    picker->setDisplayFormat("dd.MM.yyyy");
    picker->setCalendarPopup(true);
    return picker;
}

void onEnter(QWidget& control, Handler handler)
{
    new FocusWatcher(control, QEvent::FocusIn, std::move(handler));
}

void onExit(QWidget& control, Handler handler)
{
    new FocusWatcher(control, QEvent::FocusOut, std::move(handler));
}

ValueList::ValueList(const char* name, const QStringList& entries)
{
    setObjectName(name);
    addItems(entries);
}

void ValueList::setValue(const QString& value)
{
    if (findText(value) < 0 && !value.isEmpty())
        addItem(value);
    setCurrentIndex(findText(value));
}

void ValueList::setEntries(const QStringList& entries)
{
    const QString value = currentText();
    clear();
    addItems(entries);
    setValue(value);
}

RadioGroup::RadioGroup(const char* name, const std::vector<Caption>& choices)
{
    setObjectName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins({});
    for (const Caption& choice : choices) {
        auto* button = named<QRadioButton>(choice.key);
        setCaption(*button, choice);
        buttons_.addButton(button, row->count());
        row->addWidget(button);
    }
}

void RadioGroup::setIndex(int index)
{
    if (QAbstractButton* button = buttons_.button(index))
        button->setChecked(true);
}

}  // namespace nolta::qm3100::ui
