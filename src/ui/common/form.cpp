#include "ui/common/form.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "ui/common/handlers.h"
#include "ui/common/placement.h"

namespace nolta::qm3100::ui {
namespace {

class DecimalKeys final : public QObject {
public:
    explicit DecimalKeys(QLineEdit* edit) : QObject(edit), edit_(edit) { edit->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || edit_->isReadOnly())
            return false;
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (typed != "." && typed != ",")
            return false;
        edit_->insert(decimalSeparator());
        return true;
    }

private:
    QLineEdit* edit_;
};

}  // namespace

Form::Form(const QString& name, const QString& caption)
{
    setObjectName(name);
    setWindowTitle(caption);
    setAttribute(Qt::WA_KeyboardFocusChange);  // Shows which button has the focus even before the first Tab.
}

void Form::showModal()
{
    if (isVisible())
        bringToFront(*this);
    else
        exec();
}

void Form::done(int result)
{
    bool mayClose = true;
    runGuarded([&] { mayClose = FormCloseQuery(); });
    if (!mayClose)
        return;
    QDialog::done(result);
    runGuarded([this] { FormClose(); });
}

void Form::showEvent(QShowEvent* event)
{
    // Otherwise one of them would be drawn as the button that Enter presses from anywhere.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        // What `FormShow` changed is to reach the window before the window manager frames it, and so is the middle
        // of the size that it gives.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        centreOnScreen(*this);
    }
}

void Form::setVisible(bool visible)
{
    if (visible && !isVisible())
        centreOnScreen(*this);
    QDialog::setVisible(visible);
}

void Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        QDialog::keyPressEvent(event);
    else if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
        button->click();
    else
        focusNextChild();
}

void bringToFront(QWidget& window)
{
    window.showNormal();
    window.raise();
    window.activateWindow();
}

QString decimalSeparator()
{
    return QLocale().decimalPoint() == "," ? "," : ".";
}

void useDecimalKeys(QLineEdit* edit)
{
    new DecimalKeys(edit);
}

}  // namespace nolta::qm3100::ui
