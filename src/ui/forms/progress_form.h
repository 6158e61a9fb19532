#pragma once

#include <QWidget>
#include <atomic>
#include <functional>

#include "foundation/progress_notifier.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace nolta::qm3100::ui {

class BusyIndicator;

/// The small window in the screen's corner that follows a long operation and lets the operator stop it.
/// It follows one at a time: a second `start` is ignored.
class TformProgress final : public QWidget, public ProgressNotifier {
public:
    /// The callback is given false when a run starts and true when it ends, on the main thread.
    explicit TformProgress(std::function<void(bool)> enableFormsCallback);

    void start(const std::string& heading, const std::string& text, int count) override;

    /// A negative position changes only the text.
    void progressMade(const std::string& text, int position) override;
    void end(const std::string& text) override;
    bool isSuspended() override { return cancelRequested_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void layOut();
    void showCount(int done);
    void showInCorner();
    void btnSuspendClick();

    const std::function<void(bool)> enableFormsCallback_;
    std::atomic<bool> active_ = false;
    std::atomic<bool> cancelRequested_ = false;
    int total_ = 0;

    QLabel* labelName_;
    QLabel* labelState_;
    QLabel* labelCount_;
    BusyIndicator* indicator_;
    QProgressBar* progBar_;
    QPushButton* btnSuspend_;
};

}  // namespace nolta::qm3100::ui
