#pragma once

#include <mutex>
#include <string>

#include "foundation/ini_file.h"
#include "settings/configuration.h"

namespace nolta {

/// Keeps the settings in "config.ini", and the receipt's header and footer in files of those names in the program's
/// folder. Keys that the system does not know survive a save, and a file that could not be read is never replaced.
/// Any thread may save.
class FileConfigStorage : public IConfigStorage {
public:
    explicit FileConfigStorage(std::string path) : path_(std::move(path)) {}

    bool load(Configuration& config) override;
    bool save(const Configuration& config) override;

private:
    std::mutex mutex_;
    std::string path_;
    IniFile document_;
    bool isUnread_ = false;  ///< The last load found a file that it could not read.
};

/// Installs the storage for "config.ini" in the program's folder, and loads the process's record from it.
bool loadConfiguration();

}  // namespace nolta
