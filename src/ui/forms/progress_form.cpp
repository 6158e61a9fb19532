/*
 * Shows the progress of one long operation in a small window on top of the others. start,
 * progressMade and end pass their work on the widgets to the main thread, while active_ and
 * cancelRequested_ are atomic and are used outside it as well. A run begins with start, which has
 * the other forms disabled, and finishes with end, which has them enabled again. The suspend
 * button stops nothing itself: the operation has to ask isSuspended().
 */
#include "ui/forms/progress_form.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "platform/main_thread.h"
#include "ui/common/busy_indicator.h"
#include "ui/common/form.h"
#include "ui/common/handlers.h"
#include "ui/common/placement.h"
#include "ui/common/text.h"
#include "ui/common/widgets.h"

namespace nolta::qm3100::ui {
namespace {

constexpr int kScreenMargin = 5;

}  // namespace

TformProgress::TformProgress(std::function<void(bool)> enableFormsCallback)
    : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      enableFormsCallback_(std::move(enableFormsCallback)),
      labelName_(asHeading(named<QLabel>("labelName", "Odosielanie správ"), 1.15)),
      labelState_(asHint(named<QLabel>("labelState"))),
      labelCount_(named<QLabel>("labelCount")),
      indicator_(named<BusyIndicator>("indicator", 44)),
      progBar_(named<QProgressBar>("progBar")),
      btnSuspend_(named<QPushButton>("btnSuspend"))
{
    setObjectName("formProgress");
    setWindowTitle("RK3100");
    setWindowModality(Qt::ApplicationModal);  // Only the newest modal window takes input, and a form may be open.
    progBar_->setTextVisible(false);
    layOut();
    on(btnSuspend_, &QPushButton::clicked, [this] { btnSuspendClick(); });
}

void TformProgress::layOut()
{
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(14);
    grid->addWidget(indicator_, 0, 0, 2, 1);
    grid->addWidget(labelName_, 0, 1, 1, 2);
    grid->addWidget(labelState_, 1, 1);
    grid->addWidget(labelCount_, 1, 2, Qt::AlignRight);
    grid->addWidget(progBar_, 2, 0, 1, 3);
    grid->addWidget(btnSuspend_, 3, 0, 1, 3, Qt::AlignRight);
    grid->setColumnStretch(1, 1);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(frame);
}

void TformProgress::start(const std::string& heading, const std::string& text, int count)
{
    // The exchange claims the window in one step, so of two starts only one goes on, and the loser
    // leaves the running count and heading alone.
    if (active_.exchange(true))
        return;
    // A request left from the previous run would otherwise stop this one at its first check.
    cancelRequested_ = false;
    // The arguments are captured by reference, so synchronize has to finish the work before it
    // returns.
    platform::mainThread().synchronize([&] {
        total_ = count;
        btnSuspend_->setEnabled(true);
        btnSuspend_->setText(translated("progressSuspend", "Prerušiť"));
        labelName_->setText(toUnicodeString(heading));
        labelState_->setText(toUnicodeString(text));
        showCount(0);
        progBar_->setRange(0, std::max(count, 1));  // Qt animates a bar whose range is empty.
        progBar_->setValue(0);
        indicator_->setAnimating(true);
        showInCorner();
        enableFormsCallback_(false);
    });
}

void TformProgress::progressMade(const std::string& text, int position)
{
    if (!active_)
        return;
    platform::mainThread().synchronize([&] {
        labelState_->setText(toUnicodeString(text));
        // The label shows the position, but the bar moves one step for each call with a position
        // above 0. With a total of 10, a call with 3 shows "3/10" and adds one step; 0 shows
        // "0/10" and leaves the bar; -1 changes only the text.
        if (position >= 0)
            showCount(position);
        if (position > 0)
            progBar_->setValue(progBar_->value() + 1);
    });
}

void TformProgress::end(const std::string&)
{
    // Without a run, or at a second end, nothing happens, so the forms are enabled once for each
    // time they were disabled.
    if (!active_.exchange(false))
        return;
    platform::mainThread().synchronize([this] {
        indicator_->setAnimating(false);
        // The forms come back before this window hides, so that one of them can take the focus.
        enableFormsCallback_(true);
        hide();
    });
}

void TformProgress::closeEvent(QCloseEvent* event)
{
    // A spontaneous close comes from the window system, such as Alt+F4, and is refused; one from
    // the program is accepted.
    event->setAccepted(!event->spontaneous());  // The operator would be left with nothing but disabled windows.
}

void TformProgress::showCount(int done)
{
    labelCount_->setText(QString("%1/%2").arg(done).arg(total_));
}

void TformProgress::showInCorner()
{
    // The size must be settled first, because the position depends on the width: on an area 1920
    // wide starting at 0, a window of 400 goes to x = 1515.
    adjustSize();
    const QRect area = screen()->availableGeometry();
    move(area.x() + area.width() - width() - kScreenMargin, area.y() + kScreenMargin);
    placeWithinScreen(*this);
    bringToFront(*this);
    btnSuspend_->setFocus();
}

void TformProgress::btnSuspendClick()
{
    cancelRequested_ = true;
    btnSuspend_->setText(translated("progressSuspending", "Ruším..."));
    // The button stays disabled until the next start, so one request is made per run.
    btnSuspend_->setEnabled(false);
}

}  // namespace nolta::qm3100::ui
