/*
 * On each timer tick, looks for a job file at the input path or, with a prefix set, for matching
 * files in that path's folder, and hands a loader for one to the bill callback. Paths found in the
 * folder wait in a queue that is filled again only once it has run out. A refusal noted while a
 * file is checked stays in `refusal_` until `nextLoader` turns it into a refused loader. The two
 * free functions apply the same choice of files to given settings, without a listener.
 */
#include "intake/listeners/timer_bill_listener.h"

#include <filesystem>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/errors.h"
#include "foundation/paths.h"
#include "intake/file_bill_loader.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "settings/configuration.h"

namespace nolta::qm3100::dal {

TimerBillListener::TimerBillListener(std::string inputPath, std::chrono::milliseconds interval, std::string prefix,
                                     bool deas, BillCallbacks callbacks)
    : inputPath_(std::move(inputPath)),
      prefix_(std::move(prefix)),
      deas_(deas),
      callbacks_(std::move(callbacks)),
      timer_(interval, [this] { onTimer(); })
{
    // Started in the body, when every member that a tick uses has been initialised.
    timer_.start();
}

std::unique_ptr<IBillLoader> TimerBillListener::nextLoader()
{
    // A queued path stays in the queue: it drops out by itself once its file is locked or gone.
    if (prefix_.empty())
        std::ignore = isReadableBillFile(inputPath_, refusal_);
    const bool isQueued = !prefix_.empty() && dropUnreadable();
    // Taken out as it is given, so one refusal makes one loader. It is looked at before the queue
    // because `dropUnreadable` also returns true for a refusal.
    if (refusal_)
        return std::make_unique<RefusedBillLoader>(std::string(), *std::exchange(refusal_, std::nullopt));
    // With a prefix but nothing queued, this falls back to the input path itself.
    const std::string& path = isQueued ? pendingFiles_.front() : inputPath_;
    if (deas_)
        return std::make_unique<DeasBillLoader>(path);
    return std::make_unique<FileBillLoader>(path);
}

void TimerBillListener::onTimer()
{
    if (callbacks_.onBill && findBill()) {
        // A file that the POS is still writing has no data yet, and waits for the next tick.
        if (std::unique_ptr<IBillLoader> loader = nextLoader(); loader->hasData() || loader->isRefused())
            callbacks_.onBill(std::move(loader));
    }
    checkTerminateFile();
}

bool TimerBillListener::findBill()
{
    if (prefix_.empty())
        return isReadableBillFile(inputPath_, refusal_) || refusal_.has_value();
    if (dropUnreadable())
        return true;
    // Reached only with an empty queue, so no path is queued twice. Files that come in meanwhile
    // wait for the next listing.
    listBills();
    return dropUnreadable();
}

void TimerBillListener::listBills()
{
    const std::string folder = getDirectory(inputPath_);
    const std::filesystem::path extension = platform::nativePath(inputPath_).extension();
    std::vector<std::string> names;
    listDirectory(names, folder, "", prefix_);
    for (const std::string& name : names) {
        if (platform::nativePath(name).extension() == extension)
            pendingFiles_.push_back(joinPath(folder, name));
    }
}

// Stops at the first path that is readable or refused and leaves it in front.
bool TimerBillListener::dropUnreadable()
{
    while (!refusal_ && !pendingFiles_.empty() && !isReadableBillFile(pendingFiles_.front(), refusal_))
        pendingFiles_.pop_front();
    return refusal_.has_value() || !pendingFiles_.empty();
}

void TimerBillListener::checkTerminateFile() const
{
    const std::string path = programFile("terminate");
    if (!callbacks_.onError || !platform::LockedFile::open(platform::nativePath(path)))
        return;
    // Removed before the callback, or the next tick would report the same file again.
    std::ignore = platform::removeFile(path);
    callbacks_.onError(FmException(errc::kTerminateFile, "Aplikácia ukončená z dôvodu terminate súboru"_cp1250));
}

bool isListenersJobFile(const Configuration& settings, std::string_view path)
{
    if (settings.listenerType != ListenerType::Folder || path.empty())
        return false;
    // Normalising works on the text alone: `in/./bill.txt` equals `in/bill.txt`, but a relative
    // path never equals its absolute form.
    const std::filesystem::path file = platform::nativePath(path).lexically_normal();
    const std::filesystem::path configured = platform::nativePath(settings.paths.inputPath).lexically_normal();
    if (settings.timerListener.prefix.empty())
        return file == configured;
    // With input path `in/bill.txt` and prefix `B`, `in/B1.txt` matches, while `in/B1.tmp` and
    // `in/sub/B1.txt` do not.
    return file.parent_path() == configured.parent_path() && file.extension() == configured.extension() &&
           platform::pathText(file.filename()).starts_with(settings.timerListener.prefix);
}

std::vector<std::string> listenersJobFiles(const Configuration& settings)
{
    if (settings.listenerType != ListenerType::Folder)
        return {};
    const std::string& inputPath = settings.paths.inputPath;
    if (settings.timerListener.prefix.empty())
        return fileExists(inputPath) ? std::vector{inputPath} : std::vector<std::string>{};
    std::vector<std::string> names;
    listDirectory(names, getDirectory(inputPath), "", settings.timerListener.prefix);
    std::vector<std::string> files;
    for (const std::string& name : names) {
        if (const std::string file = joinPath(getDirectory(inputPath), name); isListenersJobFile(settings, file))
            files.push_back(file);
    }
    return files;
}

}  // namespace nolta::qm3100::dal
