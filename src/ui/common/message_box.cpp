#include "ui/common/message_box.h"

#include <QAbstractButton>
#include <QApplication>

#include "ui/common/text.h"

namespace nolta::qm3100::ui {
namespace {

void translateButtons(QMessageBox& dialog)
{
    const std::pair<QMessageBox::StandardButton, QString> captions[] = {
        {QMessageBox::Yes, translated("boxYes", "&Yes")},
        {QMessageBox::No, translated("boxNo", "&No")},
        {QMessageBox::Cancel, translated("boxCancel", "Cancel")},
    };
    for (const auto& [which, caption] : captions) {
        if (QAbstractButton* button = dialog.button(which))
            button->setText(caption);
    }
}

}  // namespace

QMessageBox::StandardButton showBox(const MessageBox& box)
{
    // It has no parent, since it would be disabled together with one during a bill.
    QMessageBox dialog(box.icon, box.title, QString(box.text).remove('\r').trimmed(), box.buttons);
    dialog.setTextFormat(Qt::PlainText);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.setDefaultButton(box.defaultButton);
    translateButtons(dialog);
    dialog.exec();
    return dialog.standardButton(dialog.clickedButton());
}

void showMessage(const QString& text)
{
    showBox({.text = text});
}

void showInformation(const QString& text)
{
    showBox({.text = text, .icon = QMessageBox::Information});
}

void showWarning(const QString& text)
{
    showBox({.text = text, .icon = QMessageBox::Warning});
}

void showErrorBox(const QString& text)
{
    showBox({.text = text, .icon = QMessageBox::Critical, .title = "RK3100 Error"});
}

bool confirm(const QString& question)
{
    return showBox({.text = question,
                    .icon = QMessageBox::Question,
                    .buttons = QMessageBox::Yes | QMessageBox::No,
                    .defaultButton = QMessageBox::No}) == QMessageBox::Yes;
}

bool askYesNoCancel(const QString& question)
{
    return showBox({.text = question,
                    .icon = QMessageBox::Warning,
                    .buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    .defaultButton = QMessageBox::Yes}) == QMessageBox::Yes;
}

bool isMessageBoxOpen()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
}

}  // namespace nolta::qm3100::ui
