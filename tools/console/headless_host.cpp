#include "console/headless_host.h"

#include "model/error_policy.h"
#include "model/pos/requests.h"
#include "model/start_up.h"
#include "platform/code_page.h"

namespace nolta::qm3100 {

HeadlessHost::HeadlessHost(UserInterface& screen) : screen_(screen)
{
    UiLocator::provide(this);
}

HeadlessHost::~HeadlessHost()
{
    model_.reset();
    UiLocator::provide(nullptr);
}

bool HeadlessHost::startUp()
{
    const bll::ModelCallbacks callbacks{.commandCallback = [this](std::uint32_t wParam) { return onCommand(wParam); }};
    if (!bll::runReported([&] { model_ = std::make_unique<bll::NoltaModel>(callbacks); }))
        return false;
    bll::startUp(*model_);
    model_->endStartUp(!needsAttention_);
    return !mustEnd_;
}

void HeadlessHost::connectPrinter()
{
    bll::runReported([this] {
        bll::ensurePrinterConnected(*model_);
        model_->getPrinterInfo(true, true);
        model_->openSummaryService();
        model_->setListening(true);
    });
}

void HeadlessHost::releaseCheckedNumbers(const std::string& number)
{
    model_->whenIdle([this, number] {
        if (!model_->releaseCheckedNumbers(number))
            return screen_.notify("Doklad "_cp1250 + number +
                                  " nie je ten, ktorého číslo by dostal ďalší doklad."_cp1250);
        screen_.notify("Doklady sa vydávajú."_cp1250);
        connectPrinter();  // As the operator's reconnect does, which a refused receipt waits for.
    });
}

void HeadlessHost::error(const FmException& error)
{
    screen_.error(error);
    platform::mainThread().synchronize([&] { react(error); });
}

void HeadlessHost::react(const FmException& error)
{
    needsAttention_ = bll::needsAttention(error);
    const bll::ErrorReaction reaction = bll::reactionTo(error);
    if (error.isFatal())
        mustEnd_ = true;
    else if (model_ && reaction == bll::ErrorReaction::OfferNewReading)
        model_->writeErrorFile(error);
    else if (model_)
        model_->setListening(reaction == bll::ErrorReaction::ShowAndGoOn);
}

/// Of the operator's commands only this one is needed to keep a till without an operator going.
bool HeadlessHost::onCommand(std::uint32_t wParam)
{
    if (wParam != bll::pos::kConnectPrinter || !model_)
        return false;
    model_->whenIdle([this] { connectPrinter(); });
    return true;
}

}  // namespace nolta::qm3100
