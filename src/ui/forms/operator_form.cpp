/*
 * Supplies what the operator forms share: the answer to a refused job, the wait for a free
 * printer, and small builders for fields and layouts. The builders return layouts that still have
 * to be put into a window or group, except that column() installs itself on the owner it is given.
 */
#include "ui/forms/operator_form.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "foundation/log.h"
#include "model/nolta_model.h"
#include "model/refusals.h"
#include "platform/calendar.h"
#include "ui/common/handlers.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"
#include "ui/common/widgets.h"

namespace nolta::qm3100::ui {
namespace {

constexpr int kMargin = 14;
constexpr int kSpacing = 10;
constexpr int kLabelSpacing = 3;

}  // namespace

bool OperatorForm::wasTaken(bool answer)
{
    if (!answer) {
        const FmException busy = bll::printerBusy();
        logError(busy);
        showWarning(toUnicodeString(busy.what()));
    }
    return answer;
}

// The model is asked for twice, now and again when the task runs, since it may have gone in
// between. The task can outlast the call, so it must own whatever it captures.
void OperatorForm::whenIdle(std::function<void(bll::NoltaModel&)> task)
{
    if (!model())
        return;
    model()->whenIdle(guarded([this, task = std::move(task)] {
        if (model())
            task(*model());
    }));
}

QString withLocalSeparator(std::string_view number)
{
    return toUnicodeString(number).replace('.', decimalSeparator());
}

QDate today()
{
    // std::tm counts years from 1900 and months from 0, so tm_year 130 with tm_mon 0 is January
    // 2030.
    const std::tm now = platform::localNow();
    return {now.tm_year + 1900, now.tm_mon + 1, now.tm_mday};
}

QLineEdit* digitsEdit(const QString& name, int length)
{
    auto* edit = named<QLineEdit>(name);
    edit->setMaxLength(length);
    // The pattern also accepts an empty text, and the length is only capped, so callers that need
    // an exact length must check it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    return edit;
}

QVBoxLayout* column(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(kSpacing);
    // Only a dialog gets the wide margins; a group inside it keeps those of its style.
    if (owner && owner->inherits("QDialog"))
        layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    return layout;
}

QLayout* labelled(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    auto* layout = new QVBoxLayout;
    layout->setSpacing(kLabelSpacing);
    layout->addWidget(label);
    layout->addWidget(control);
    return layout;
}

QLayout* labelled(const QString& caption, QWidget* control)
{
    return labelled(new QLabel(caption), control);
}

QHBoxLayout* row(std::initializer_list<QLayout*> fields)
{
    auto* layout = new QHBoxLayout;
    for (QLayout* field : fields)
        layout->addLayout(field, 1);
    return layout;
}

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons)
{
    auto* layout = new QHBoxLayout;
    layout->addStretch();
    for (QWidget* button : buttons)
        layout->addWidget(button);
    return layout;
}

}  // namespace nolta::qm3100::ui
