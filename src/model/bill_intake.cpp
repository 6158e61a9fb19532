#include "model/bill_intake.h"

#include <utility>

#include "platform/main_thread.h"
#include "settings/configuration.h"

namespace nolta::qm3100::bll {

bool isChannelMode()
{
    const Configuration& config = configurationLocator();
    return config.messages.use && config.listenerType == ListenerType::Folder;
}

int BillIntake::*BillIntake::countOf(Meanwhile answered)
{
    switch (answered) {
    case Meanwhile::AllItCan:
        return &BillIntake::answeringHolds_;
    case Meanwhile::LoneQuestions:
        return &BillIntake::questionHolds_;
    case Meanwhile::Nothing:
        break;
    }
    return &BillIntake::holds_;
}

BillIntake::Hold::Hold(BillIntake& intake, Meanwhile answered) : intake_(&intake), count_(countOf(answered))
{
    intake_->change([this] { ++(intake_->*count_); });
}

BillIntake::Hold::Hold(Hold&& other) noexcept : intake_(std::exchange(other.intake_, nullptr)), count_(other.count_) {}

BillIntake::Hold::~Hold()
{
    if (intake_)
        intake_->change([this] { --(intake_->*count_); });
}

void BillIntake::open(const dal::BillCallbacks& callbacks)
{
    change([&] {
        Configuration& config = configurationLocator();
        if (listener_ && listener_->shouldOutlast(config))
            return;
        if (listener_)
            listener_->close();
        listener_.reset();  // It may hold the port.
        auto listener = dal::createBillListener(config.listenerConfig(), callbacks);
        if (listener)
            listener->start();  // Only the first start can fail, so let it fail here.
        listener_ = std::move(listener);
    });
}

void BillIntake::close()
{
    change([this] { listener_.reset(); });
}

void BillIntake::setListening(bool listening)
{
    change([&] { listening_ = listening; });
}

void BillIntake::change(const std::function<void()>& step)
{
    platform::mainThread().synchronize([&] {
        step();
        accepting_ = listening_ && !isHeld() && !isChannelMode();
        if (listener_ && accepting_)
            listener_->start();
        else if (listener_ && holds_ == 0 && answeringHolds_ == 0 && questionHolds_ > 0)
            listener_->pause();  // Only work that lets lone questions through holds it, and jobs may come next.
        else if (listener_ && holds_ == 0 && (!listening_ || answeringHolds_ > 0))
            listener_->halt();  // Nothing is under way, and nothing will be taken until the operator says so.
        else if (listener_)
            listener_->stop();
    });
}

}  // namespace nolta::qm3100::bll
