#include "intake/file_bill_loader.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

#include "foundation/errors.h"
#include "foundation/log.h"
#include "intake/deas/deas_reader.h"
#include "intake/job_language.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "settings/configuration.h"

namespace nolta::qm3100::dal {
namespace {

namespace fs = std::filesystem;
using platform::FileStamp;
using platform::LockedFile;
using platform::Refusal;

constexpr std::chrono::milliseconds kRetryPause{50};
constexpr int kMaxRetries = 100;

/// Job files or entries that are not to be taken or reported again.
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

/// Processed but not removed: taking one again would register its sale twice.
StuckFiles& stuckFiles()
{
    static StuckFiles files;
    return files;
}

/// Entries at a job's path that are no bill and stay where they are. Each is reported once.
StuckFiles& refusedEntries()
{
    static StuckFiles entries;
    return entries;
}

/// A job file opened for reading, or why what lies at its path can never be a bill.
struct OpenedBill {
    std::unique_ptr<LockedFile> file;
    std::string unfit;  ///< Empty for what may be a bill.
    short code = errc::kUnexpected;
};

/// What makes the file larger than any job that the program takes, or nothing. Such a file is refused unread.
std::optional<std::string> oversize(const LockedFile& file)
{
    const std::optional<FileStamp> stamp = file.stamp();
    if (!stamp || stamp->size <= kMaxJobSize)
        return std::nullopt;
    return "Má "_cp1250 + std::to_string(stamp->size) + " bajtov, úloha smie mať najviac "_cp1250 +
           std::to_string(kMaxJobSize);
}

OpenedBill openBillFile(const fs::path& path)
{
    Refusal refusal{};
    OpenedBill opened{.file = LockedFile::open(path, refusal)};
    if (refusal == Refusal::NotRegular)
        opened.unfit = "Nie je to obyčajný súbor"_cp1250;
    else if (refusal == Refusal::Denied)
        opened.unfit = "Program ho nemá právo čítať"_cp1250;
    else if (opened.file && opened.file->nameCount() > 1) {
        // A second hard link makes another file a job, and its content, a password among it, would be kept in the
        // error file and the debug copy.
        opened.file.reset();
        opened.unfit = "Súbor má aj iné meno (pevný odkaz)"_cp1250;
    } else if (const auto tooLarge = opened.file ? oversize(*opened.file) : std::nullopt) {
        opened.file.reset();
        opened.unfit = *tooLarge;
        opened.code = errc::kInvalidData;
    }
    return opened;
}

std::optional<FileStamp> stampOfBill(const LockedFile* file)
{
    const std::optional<FileStamp> stamp = file ? file->stamp() : std::nullopt;
    return stamp && !stuckFiles().contains(*stamp) ? stamp : std::nullopt;
}

/// Never with the job's own extension, under which the listener would take the file again.
fs::path errorPath(const fs::path& job)
{
    const fs::path configured =
        fs::path(job).replace_extension(platform::nativePath(configurationLocator().paths.extension));
    const bool usable = configured.extension().native().size() > 1 && configured.extension() != job.extension();
    return usable ? configured : fs::path(job).replace_extension("err");
}

/// Puts what can never be a bill out of the listener's way, so that the jobs behind it can pass. Returns the reason
/// the first time, for the job to fail in its turn.
std::optional<FmException> refuseBillFile(const std::string& path, const OpenedBill& opened)
{
    const fs::path job = platform::nativePath(path);
    const std::optional<FileStamp> entry = platform::entryStamp(job);
    if (!entry || refusedEntries().contains(*entry))
        return std::nullopt;
    refusedEntries().add(*entry);

    std::error_code error;
    const fs::path renamed = errorPath(job);
    fs::rename(job, renamed, error);
    const std::string fate = error ? "zostal na mieste ("_cp1250 + error.message() + ")"
                                   : "je premenovaný na "_cp1250 + platform::pathText(renamed);
    const std::string what =
        opened.code == errc::kInvalidData ? "jej súbor je príliš veľký"_cp1250 : "jej súbor sa nedá prečítať"_cp1250;
    return FmException(opened.code, "Úloha nebola spracovaná, "_cp1250 + what + ": " + path)
        .withNote(opened.unfit + ", " + fate + ".");
}

}  // namespace

FileBillLoader::FileBillLoader(std::string path) : path_(std::move(path))
{
    const fs::path native = platform::nativePath(path_);
    std::unique_ptr<LockedFile> file = openBillFile(native).file;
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
    taken_ = true;
}

bool FileBillLoader::finishBillFile(bool waitUntilGone)
{
    if (!taken_ || finished_)
        return finished_;

    if (fate() == Fate::Extended)
        LogLocator::get()->log(errc::kUnexpected, "Súbor úlohy narástol počas jej spracovania: "_cp1250 + path_);
    finished_ = tryToClearAway();
    for (int retry = 0; waitUntilGone && !finished_ && retry < kMaxRetries; ++retry) {
        platform::sleepFor(kRetryPause);
        finished_ = tryToClearAway();
    }
    if (!finished_) {
        stuckFiles().add(file_ ? file_->stamp().value_or(stamp_) : stamp_);
        LogLocator::get()->log(errc::kUnexpected, "Súbor úlohy sa nedá odstrániť: "_cp1250 + path_);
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

bool isReadableBillFile(const std::string& path, std::optional<FmException>& refusal)
{
    const OpenedBill opened = openBillFile(platform::nativePath(path));
    if (!opened.unfit.empty() && !refusal)
        refusal = refuseBillFile(path, opened);
    return stampOfBill(opened.file.get()).has_value();
}

}  // namespace nolta::qm3100::dal
