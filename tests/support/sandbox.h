#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "settings/configuration.h"

namespace nolta::test {

/// A world of the test's own: a temporary program folder, Slovak local time, and the default configuration.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    /// The path of `name` in the folder, as a text of the logic.
    std::string path(std::string_view name) const;

    /// Creates the folders on the way, too.
    void write(std::string_view name, std::string_view content) const;

    /// Empty when there is no such file.
    std::string read(std::string_view name) const;

    bool exists(std::string_view name) const;

    /// The process's record.
    Configuration& config() const { return configurationLocator(); }

    /// Starts over from the folder's "config.ini", as a new run of the program would.
    bool reloadConfig() const;

private:
    std::filesystem::path folder_;
};

}  // namespace nolta::test
