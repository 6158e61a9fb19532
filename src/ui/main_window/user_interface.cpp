#include <QLabel>
#include <cstdlib>

#include "foundation/log.h"
#include "model/error_policy.h"
#include "model/errors.h"
#include "model/nolta_model.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"
#include "ui/main_window/forms.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/state_panel.h"

namespace nolta::qm3100::ui {

using bll::ErrorReaction;
using platform::mainThread;

void TformMain::asyncNotify(const std::string& text)
{
    mainThread().synchronize(
        [&] { showNotice(translated("trayNotify", "RK3100 Notification"), toUnicodeString(text)); });
}

/// The status bar keeps it for a desktop that shows no balloons.
void TformMain::showNotice(const QString& title, const QString& text)
{
    showBalloon(title, text);
    statusNotice_->setText(text.simplified());
}

void TformMain::notify(const std::string& text)
{
    mainThread().synchronize([&] {
        whenRecordSettled([this, text] {
            if (endsOnRequest_)
                return LogLocator::get()->log(0, text);
            showWarning(toUnicodeString(text));
        });
    });
}

bool TformMain::ask(const std::string& question)
{
    return askOperator([&] { return askYesOrNo(toUnicodeString(question)); });
}

bool TformMain::askCautiously(const std::string& question)
{
    return askOperator([&] { return ui::confirm(toUnicodeString(question)); });
}

/// A request to end, for which nobody need be at the till, ends the program at once instead: the question comes again
/// after the next start.
bool TformMain::askOperator(const std::function<bool()>& question)
{
    bool yes = false;
    mainThread().synchronize([&] {
        if (endsOnRequest_)
            endAtOnce();
        showHeldBoxes();  // The question may follow from what they tell.
        ++questionsOpen_;
        yes = question();
        --questionsOpen_;
    });
    return yes;
}

void TformMain::error(const FmException& error)
{
    mainThread().synchronize([&] {
        if (endsOnRequest_)  // Whoever raised it has logged it.
            return;
        if (error.isFatal())  // Nothing more is done.
            return showError(error);
        whenRecordSettled([this, error] {
            if (!endsOnRequest_)
                showError(error);
        });
    });
}

/// Until the start has settled the record of the last document, a POS that asks for it waits, and a box of the start
/// that the operator had to close first would keep it waiting for as long as the till stands unattended. Such a box
/// waits instead, and the start goes on.
void TformMain::whenRecordSettled(std::function<void()> box)
{
    if (heldBoxes_)
        heldBoxes_->push_back(std::move(box));
    else
        box();
}

/// In the order in which they came. Main thread.
void TformMain::showHeldBoxes()
{
    while (heldBoxes_ && !heldBoxes_->empty()) {
        const std::function<void()> box = std::move(heldBoxes_->front());
        heldBoxes_->pop_front();
        box();
    }
}

void TformMain::releaseHeldBoxes()
{
    mainThread().synchronize([this] {
        showHeldBoxes();
        heldBoxes_.reset();
    });
}

void TformMain::endOnRequest()
{
    endsOnRequest_ = true;
    if (questionsOpen_ > 0)
        endAtOnce();
    beginClosing();
}

/// Everything that a document has reached is on the disk, and the question waits there for the next start.
void TformMain::endAtOnce()
{
    std::_Exit(EXIT_SUCCESS);  // `exit` would destroy static objects under the running threads.
}

bool TformMain::start()
{
    mainThread().synchronize([this] {
        enableForms(false);
        statusNotice_->clear();
        panelTop_->showProcessing(true);
        setTrayImage(TrayImage::Processing);
    });
    return true;
}

void TformMain::end()
{
    mainThread().synchronize([this] {
        if (trayImage_ != TrayImage::Attention)
            setTrayImage(TrayImage::Ready);
        enableForms(true);
        panelTop_->showProcessing(false);
        forms_->formLocation.enableSave();
    });
}

void TformMain::showError(const FmException& error)
{
    setTrayImage(bll::needsAttention(error) ? TrayImage::Attention : TrayImage::Ready);
    statusNotice_->clear();
    const ErrorReaction reaction = bll::reactionTo(error);
    if (reaction == ErrorReaction::OfferNewReading && model_)
        return askInfoRepeat(error);

    if (reaction != ErrorReaction::EndSilently)
        showErrorBox(toUnicodeString(bll::operatorText(error)));
    if (error.isFatal())
        std::_Exit(EXIT_SUCCESS);  // `exit` would destroy static objects under the running threads.
    if (model_)
        model_->setListening(reaction == ErrorReaction::ShowAndGoOn);
}

/// A reading that fails again comes back here by way of `showError`.
void TformMain::askInfoRepeat(const FmException& error)
{
    if (!askYesNoCancel(translated("infoRepeatQ", "Info read has failed,try again?")))
        return model_->writeErrorFile(error);
    bll::runReported([this] {
        infoCallback(model_->getPrinterInfo(true, true));
        model_->setListening(true);
        setTrayImage(TrayImage::Ready);
    });
}

}  // namespace nolta::qm3100::ui
