/*
 * Gives a test a fresh temporary program folder, a fixed time zone and a default configuration,
 * all of them process-wide, so two sandboxes must not live at once. Every file name passed in is
 * resolved against that folder, which the destructor deletes.
 */
#include "support/sandbox.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/paths.h"
#include "platform/files.h"
#include "settings/file_config_storage.h"

namespace nolta::test {

namespace fs = std::filesystem;

Sandbox::Sandbox()
{
    // mkdtemp() replaces the six X's in place, so afterwards `name` is the folder it made.
    std::string name = fs::temp_directory_path() / "rk3100-test-XXXXXX";
    if (!mkdtemp(name.data()))
        throw std::runtime_error("Cannot create " + name);
    folder_ = name;

    setenv("TZ", "Europe/Bratislava", 1);
    tzset();
    // Must precede reloadConfig(), which reads the settings from the program folder.
    platform::setProgramFolder(platform::pathText(folder_));
    reloadConfig();
}

Sandbox::~Sandbox()
{
    configurationLocator() = {};
    platform::setProgramFolder("");
    std::error_code ignored;
    // The overload with an error code does not throw when a file resists deletion, as a destructor
    // must not.
    fs::remove_all(folder_, ignored);
}

std::string Sandbox::path(std::string_view name) const
{
    return joinPath(platform::pathText(folder_), name);
}

void Sandbox::write(std::string_view name, std::string_view content) const
{
    const fs::path file = platform::nativePath(path(name));
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

std::string Sandbox::read(std::string_view name) const
{
    std::ostringstream content;
    content << std::ifstream(platform::nativePath(path(name)), std::ios::binary).rdbuf();
    return content.str();
}

bool Sandbox::exists(std::string_view name) const
{
    return fs::exists(platform::nativePath(path(name)));
}

bool Sandbox::reloadConfig() const
{
    config() = {};
    const bool loaded = loadConfiguration();
    if (!loaded)  // No test may reach for the real servers.
        config().eet.serverPath = config().eet.serverTestPath = "https://127.0.0.1:1/";
    return loaded;
}

}  // namespace nolta::test
