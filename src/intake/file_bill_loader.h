#pragma once

#include <memory>
#include <optional>
#include <string>

#include "intake/bill_loader.h"
#include "platform/locked_file.h"

namespace nolta::qm3100::dal {

/// A bill file, locked from its reading until it is finished or closed.
class FileBillLoader : public BufferBillLoader {
public:
    /// Reads the file after the configured `fileDelay`. A file that is missing, locked, still being written or larger
    /// than a job may be, one with a second hard link, and anything but a regular file, a symbolic link included,
    /// leaves the loader without data. An empty file that stands still is taken: it is a job, and fails as one.
    explicit FileBillLoader(std::string path);

    /// The file was read, even if it held nothing.
    bool hasData() const override { return taken_; }

    const std::string& path() const { return path_; }
    /// The file's identity, size and time when it was read.
    const platform::FileStamp& stamp() const { return stamp_; }

    void setFailed(bool failed) { failed_ = failed; }

    /// Deletes the file that was read or, when the bill has failed, gives it the error extension. Whatever else
    /// lies at the path by now is the POS's next job and stays. With `waitUntilGone` a refusal is retried for some
    /// seconds; a file that stays for good is logged and not taken again while the program runs.
    /// Returns whether the file is out of the way, and false for a loader without data. Raises nothing, and may be
    /// called again.
    bool finishBillFile(bool waitUntilGone);

    /// Releases the file and leaves it where it is.
    void closeFile() { file_.reset(); }

private:
    /// What has become of the file that was read. One that was replaced or written over counts as gone.
    enum class Fate { Unchanged, Extended, Gone };

    Fate fate() const;
    bool tryToClearAway() const;

    std::string path_;
    std::unique_ptr<platform::LockedFile> file_;
    platform::FileStamp stamp_;
    bool taken_ = false;
    bool failed_ = false;
    bool finished_ = false;
};

/// A bill file in the DEAS format.
class DeasBillLoader : public FileBillLoader {
public:
    using FileBillLoader::FileBillLoader;

    std::string text() const override;
};

/// Whether a `FileBillLoader` would find a bill at the path right now. What lies there that can never be a bill (a
/// symbolic link, folder or pipe, a file with a second hard link, a file that this user may not read, or one larger
/// than a job may be) is given the error extension where the folder allows, and its reason is set in `refusal`, once,
/// so that the job fails in its turn and the POS learns of it. An earlier refusal that is still in `refusal` is kept.
bool isReadableBillFile(const std::string& path, std::optional<FmException>& refusal);

}  // namespace nolta::qm3100::dal
