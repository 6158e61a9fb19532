#pragma once

#include <QMessageBox>
#include <QString>

// Every box is modal, stays on top and shows its text as it is, never as markup. A box never opens over another: it
// waits until that one has been answered, so that no key or click meant for one answers another. Main thread only.

namespace nolta::qm3100::ui {

struct MessageBox {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title = "RK3100";
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    /// Only its buttons close it: neither Escape nor the title bar's close button.
    bool mustBeAnswered = false;
};

/// Returns the button that closed the box.
QMessageBox::StandardButton showBox(const MessageBox& box);

void showInformation(const QString& text);
void showWarning(const QString& text);

/// Titled "RK3100 Error".
void showErrorBox(const QString& text);

/// Yes or No, where Enter means No. True only for Yes.
bool confirm(const QString& question);

/// Yes, No or Cancel, under a warning icon. True only for Yes.
bool askYesNoCancel(const QString& question);

/// Yes or No, under a question icon, where Enter means Yes and nothing else closes the box. For a question whose No
/// cannot be undone, so that no key passes for an answer.
bool askYesOrNo(const QString& question);

bool isMessageBoxOpen();

}  // namespace nolta::qm3100::ui
