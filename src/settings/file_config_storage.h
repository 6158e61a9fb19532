#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/ini_file.h"
#include "settings/configuration.h"

namespace nolta {

/// Keeps the settings in "config.ini", and the receipt's header and footer in files of those names in the program's
/// folder. Keys that the system does not know survive a save, and a file that could not be read whole is never
/// replaced: a save is refused until a load reads it whole, or finds none. Any thread may save.
class FileConfigStorage : public IConfigStorage {
public:
    explicit FileConfigStorage(std::string path) : path_(std::move(path)) {}

    /// Also false, and logged, when the file is there but cannot be read, or is cut off; what could be read counts.
    bool load(Configuration& config) override;
    bool save(const Configuration& config) override;

    /// Why the last load could not read the file whole, or the header or the footer at all, for the operator: which
    /// file, why, and what to do. Empty when it could, or there was none.
    std::string problem() override;
    std::string saveFailure() override;

private:
    void checkPrintFiles();

    std::mutex mutex_;
    std::string path_;
    IniFile document_;
    std::string problem_;
    std::string printFilesProblem_;
    std::string failure_;
    std::set<std::string> unreadPrintFiles_;
};

/// Installs the storage for "config.ini" in the program's folder, and loads the process's record from it.
bool loadConfiguration();

/// Holds the files and folders that the process's record names below the program's folder to the folder's rule, as
/// `platform::requireOwnNamedFiles` does, and throws and returns as it does: the authorities that TLS trusts, the
/// programs that the menu starts, the journal, and the folders of the jobs and of the status files.
std::vector<std::string> requireOwnNamedFiles();

/// The installed storage's `problem()`; empty when none is installed.
std::string configurationProblem();

}  // namespace nolta
