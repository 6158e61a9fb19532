#include "ui/common/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "ui/common/placement.h"
#include "ui/common/text.h"

namespace nolta::qm3100::ui {
namespace {

/// Room on a title bar beside the title, in lines of its text: the window's icon and three buttons, and the space
/// around each.
constexpr int kTitleBarRoom = 8;

/// Sizes itself when it is shown, and whenever its layout changes, to what its layout needs at the least.
class Box final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    bool mustBeAnswered = false;

    /// Makes room for the title, and places the box before the window system makes its window.
    void arrange()
    {
        // The buttons span the box, so that this keeps it wide enough however often it sizes itself. A minimum set
        // replaces the one that the buttons need.
        if (auto* buttons = findChild<QDialogButtonBox*>()) {
            const QMargins margins = layout()->contentsMargins();
            buttons->setMinimumWidth(
                std::max(buttons->minimumSizeHint().width(), titleWidth() - margins.left() - margins.right()));
        }
        // Near enough to the size that the box takes when it is shown.
        ensurePolished();
        scrollTextBeyondScreen(sizeHint().height());
        resize(sizeHint());
        centreOnScreen(*this);
    }

protected:
    /// A long text is wrapped only now, which leaves the box narrower than it was when it was placed.
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (scrollTextBeyondScreen(height()))
            setFixedSize(sizeHint());  // The size that the box has given itself counts the whole text.
        centreOnScreen(*this);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (mustBeAnswered && event->key() == Qt::Key_Escape)
            return event->accept();
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        if (mustBeAnswered && !clickedButton())
            return event->ignore();
        QMessageBox::closeEvent(event);
    }

private:
    /// A text too long for the screen scrolls within the box, so that the box and its buttons stay on the screen.
    /// Returns whether it had to. The box's height before it is shown is only near the one that it then takes.
    bool scrollTextBeyondScreen(int boxHeight)
    {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        auto* label = findChild<QLabel*>("qt_msgbox_label");
        const int overflow = boxHeight - roomOnScreen(*this);
        if (!grid || !label || overflow <= 0 || label->parentWidget() != this)
            return false;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
        grid->removeWidget(label);
        auto* scroll = new QScrollArea;
        scroll->setObjectName("boxTextScroll");
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setWidgetResizable(true);
        scroll->setFixedSize(label->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width(),
                             std::max(label->sizeHint().height() - overflow, fontMetrics().height()));
        scroll->setWidget(label);
        grid->addWidget(scroll, row, column, rows, columns);
        return true;
    }

    /// The window manager draws the title in a font of its own, most often a bold one of the desktop's size.
    int titleWidth() const
    {
        QFont font = this->font();
        font.setBold(true);
        const QFontMetrics metrics(font);
        return metrics.horizontalAdvance(windowTitle()) + kTitleBarRoom * metrics.height();
    }
};

/// The box before the operator. Another never opens over it, where the key or the click meant for it would answer the
/// other instead, and a question could stand hidden with its default button focused.
QPointer<QMessageBox> standing;

/// Returns once no box stands, or once the program is ending, when no box is shown any more.
void awaitStandingBox()
{
    constexpr int kClosed = 1;
    while (standing) {
        QEventLoop loop;
        QObject::connect(standing, &QDialog::finished, &loop, [&loop] { loop.exit(kClosed); });
        QObject::connect(standing, &QObject::destroyed, &loop, [&loop] { loop.exit(kClosed); });
        if (loop.exec() != kClosed)
            return;
    }
}

/// Stands from now until it is answered.
void standUntilAnswered(QMessageBox& dialog)
{
    standing = &dialog;
    QObject::connect(&dialog, &QDialog::finished, [&dialog] {
        if (standing == &dialog)
            standing = nullptr;
    });
}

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
    Box dialog(box.icon, box.title, QString(box.text).remove('\r').trimmed(), box.buttons);
    dialog.setTextFormat(Qt::PlainText);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.setDefaultButton(box.defaultButton);
    dialog.mustBeAnswered = box.mustBeAnswered;
    translateButtons(dialog);
    awaitStandingBox();
    dialog.arrange();
    standUntilAnswered(dialog);
    dialog.exec();
    return dialog.standardButton(dialog.clickedButton());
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

bool askYesOrNo(const QString& question)
{
    return showBox({.text = question,
                    .icon = QMessageBox::Question,
                    .buttons = QMessageBox::Yes | QMessageBox::No,
                    .defaultButton = QMessageBox::Yes,
                    .mustBeAnswered = true}) == QMessageBox::Yes;
}

bool isMessageBoxOpen()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
}

}  // namespace nolta::qm3100::ui
