#include "console/headless_host.h"

#include <utility>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "model/error_policy.h"
#include "model/pos/requests.h"
#include "model/start_up.h"
#include "platform/code_page.h"
#include "platform/files.h"

namespace nolta::qm3100 {
namespace {

/// As an editor may begin a file in UTF-8.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

}  // namespace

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

void HeadlessHost::takeCheckedFile()
{
    constexpr std::size_t kMostBytes = 64;  // Many times a number.
    const std::string path = programFile("checked");
    const platform::OwnFile file = platform::readOwnFile(path, kMostBytes);
    const bool isOwn = file.state == platform::OwnFile::State::Own;
    if (file.state == platform::OwnFile::State::Missing) {
        isUnremovedTold_ = false;
        return;
    }
    const std::string why = platform::whyNotOwn(path, file.state, kMostBytes);
    if (platform::removeFile(path)) {
        // A number that stays could be taken again at every look, so it counts only once it is gone; what is not
        // removed, such as a folder, is said once.
        if (std::exchange(isUnremovedTold_, true))
            return;
        const std::string notice =
            "Súbor "_cp1250 + path + " " +
            (isOwn ? "sa neráta ako overenie v eKase, lebo ho program nevie odstrániť."_cp1250
                   : why + ", a tak sa neráta ako overenie v eKase. Program ho nevie odstrániť."_cp1250) +
            " Odstráňte ho (rm -r "_cp1250 + path +
            ") a číslo dokladu, a nič iné, zapíšte do nového súboru checked pod účtom programu."_cp1250;
        LogLocator::get()->log(errc::kFileAccess, notice);
        return screen_.notify(notice);
    }
    isUnremovedTold_ = false;
    if (isOwn) {
        const std::string_view content = file.content;
        return releaseCheckedNumbers(trim(content.starts_with(kUtf8Mark) ? content.substr(kUtf8Mark.size()) : content));
    }
    // Only the till's own file may lift the hold, but the operator who wrote it must learn why it did not.
    const std::string notice =
        "Súbor "_cp1250 + path + " "_cp1250 + why +
        ", a tak sa neráta ako overenie v eKase. Program ho odstránil. Číslo dokladu, a nič iné, "
        "zapíšte do nového súboru checked pod účtom programu."_cp1250;
    LogLocator::get()->log(errc::kFileAccess, notice);
    screen_.notify(notice);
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
