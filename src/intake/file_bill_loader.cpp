#include "intake/file_bill_loader.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

#include "foundation/errors.h"
#include "foundation/log.h"
#include "intake/deas/deas_reader.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "settings/configuration.h"

namespace nolta::qm3100::dal {
namespace {

namespace fs = std::filesystem;
using platform::FileStamp;
using platform::LockedFile;

constexpr std::uint64_t kMinBillSize = 2;
constexpr std::chrono::milliseconds kRetryPause{50};
constexpr int kMaxRetries = 100;

/// Job files that were processed but could not be removed. Taking one again would register its sale twice.
class StuckFiles {
public:
    void add(const FileStamp& stamp)
    {
        const std::lock_guard lock(mutex_);
        stamps_.insert(stamp);
    }

    bool contains(const FileStamp& stamp) const
    {
        const std::lock_guard lock(mutex_);
        return stamps_.contains(stamp);
    }

private:
    mutable std::mutex mutex_;
    std::set<FileStamp> stamps_;
};

StuckFiles& stuckFiles()
{
    static StuckFiles files;
    return files;
}

std::optional<FileStamp> stampOfBill(const LockedFile* file)
{
    const std::optional<FileStamp> stamp = file ? file->stamp() : std::nullopt;
    return stamp && stamp->size >= kMinBillSize && !stuckFiles().contains(*stamp) ? stamp : std::nullopt;
}

/// Never with the job's own extension, under which the listener would take the file again.
fs::path errorPath(const fs::path& job)
{
    const fs::path configured =
        fs::path(job).replace_extension(platform::nativePath(configurationLocator().paths.extension));
    const bool usable = configured.extension().native().size() > 1 && configured.extension() != job.extension();
    return usable ? configured : fs::path(job).replace_extension("err");
}

}  // namespace

FileBillLoader::FileBillLoader(std::string path) : path_(std::move(path))
{
    const fs::path native = platform::nativePath(path_);
    std::unique_ptr<LockedFile> file = LockedFile::open(native);
    const std::optional<FileStamp> stamp = stampOfBill(file.get());
    if (!stamp)
        return;

    // Few writers take the lock, so only a file that has stood still for a while counts as complete.
    platform::sleepFor(std::chrono::milliseconds(configurationLocator().timerListener.fileDelay));
    std::optional<std::string> bytes = file->read(stamp->size);
    if (!bytes || platform::fileStamp(native) != stamp)
        return;

    data_ = std::move(*bytes);
    stamp_ = *stamp;
    file_ = std::move(file);
}

bool FileBillLoader::finishBillFile(bool waitUntilGone)
{
    if (!hasData() || finished_)
        return finished_;

    if (fate() == Fate::Extended)
        LogLocator::get()->log(errc::kUnexpected, "Job file grew while it was processed: " + path_);
    finished_ = tryToClearAway();
    for (int retry = 0; waitUntilGone && !finished_ && retry < kMaxRetries; ++retry) {
        platform::sleepFor(kRetryPause);
        finished_ = tryToClearAway();
    }
    if (!finished_) {
        stuckFiles().add(file_ ? file_->stamp().value_or(stamp_) : stamp_);
        LogLocator::get()->log(errc::kUnexpected, "Job file cannot be removed: " + path_);
    }
    closeFile();  // Only now, or the listener could take the file once more before it is gone.
    return finished_;
}

bool FileBillLoader::tryToClearAway() const
{
    const Fate now = fate();
    const fs::path job = platform::nativePath(path_);
    std::error_code error;
    // A file that has grown still holds this job, so it must not run again; nor may the addition be lost.
    if (now == Fate::Extended || (now == Fate::Unchanged && failed_))
        fs::rename(job, errorPath(job), error);
    else if (now == Fate::Unchanged)
        fs::remove(job, error);
    return !error && fate() == Fate::Gone;
}

FileBillLoader::Fate FileBillLoader::fate() const
{
    const fs::path job = platform::nativePath(path_);
    // The content tells what the time cannot: that a write came within the same tick of the file system's clock.
    const bool beginsWithBill = !file_ || file_->read(data_.size()) == data_;
    const std::optional<FileStamp> now = platform::fileStamp(job);
    if (!beginsWithBill || !now || !now->isSameFile(stamp_))
        return Fate::Gone;
    if (now == stamp_)
        return Fate::Unchanged;
    return file_ && now->size > stamp_.size ? Fate::Extended : Fate::Gone;
}

std::string DeasBillLoader::text() const
{
    return readDeasBill(data_);
}

bool isReadableBillFile(const std::string& path)
{
    return stampOfBill(LockedFile::open(platform::nativePath(path)).get()).has_value();
}

}  // namespace nolta::qm3100::dal
