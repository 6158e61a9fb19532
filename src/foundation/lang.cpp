/*
 * Keeps the loaded language in memory and answers lookups from it, so that a translation needs no
 * file access. A load goes from the folder listing to `select`, which reads and parses the file,
 * and then to the observers, which find the new texts in place when they are called. The mutex
 * guards the language name and the texts, which lookups share between threads.
 */
#include "foundation/lang.h"

#include <algorithm>
#include <mutex>
#include <set>

#include <fmt/core.h>

#include "foundation/errors.h"
#include "foundation/ini_file.h"
#include "foundation/log.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/files.h"

namespace nolta::Lang {
namespace {

constexpr std::string_view kExtension = ".lang";

std::mutex mutex;
std::string current = "SK";
IniFile translations;
// Not guarded by the mutex, so only the main thread may touch it. An observer whose owner has gone
// stays as an expired entry, which a load skips.
std::vector<std::weak_ptr<Observer>> observers;

std::string lookUp(const std::string& section, const std::string& key, std::string defaultText)
{
    const std::lock_guard lock(mutex);
    return getIniValue(translations.map, section, key, std::move(defaultText));
}

/// Returns whether the language's file could be read.
bool select(const std::string& name)
{
    const std::string path = programFile(name + std::string(kExtension));
    std::error_code reason;
    const auto text = platform::readRegularFile(path, IniFile::kMostBytes, reason);
    if (!text)
        LogLocator::get()->log(errc::kFileAccess,
                               fmt::format("Cannot read the language '{}': {}", path, reason.message()));
    // Locked only after the file has been read, so that lookups in other threads do not wait for
    // the disk.
    const std::lock_guard lock(mutex);
    current = name;
    if (text)
        translations.parse(*text);
    return text.has_value();
}

}  // namespace

void addObserver(std::weak_ptr<Observer> observer)
{
    observers.push_back(std::move(observer));
}

std::string translate(const std::string& key, std::string defaultText)
{
    return lookUp("TRANSLATION", key, std::move(defaultText));
}

std::string errorText(short code)
{
    // An entry that looks like a number is an alias for that code's text.
    std::set<short> visited;
    // Stops aliases that form a ring: if 5 holds "7" and 7 holds "5", the second visit to 5 fails
    // to insert and the result is empty.
    while (visited.insert(code).second) {
        std::string text = lookUp("ERR", std::to_string(code), "");
        // Anything besides digits and minus signs makes it a real text. An empty entry passes as a
        // number here, then yields no alias and ends the search.
        if (text != keepDigitsAndMinus(text))
            return text;
        const auto alias = leadingInt(text);
        if (!alias)
            break;
        code = static_cast<short>(*alias);
    }
    return {};
}

std::vector<std::string> languages()
{
    std::vector<std::string> names;
    listDirectory(names, getExeDirectory(), kExtension, "");
    std::erase_if(names, [](const std::string& name) { return isDirectory(programFile(name)); });
    // The listing let through only names with this suffix, so the subtraction cannot wrap.
    for (std::string& name : names)
        name.resize(name.size() - kExtension.size());
    return names;
}

void loadLanguage(const std::string& name)
{
    // Since the name must be one from the listing, something like "../x" never becomes part of a
    // path.
    if (std::ranges::count(languages(), name) == 0 || !select(name))
        return;
    // Walks a copy, so that an observer may register another one meanwhile. The mutex is free
    // again by now, which lets observers call `translate` without a deadlock.
    for (const auto& registered : std::vector(observers)) {
        if (const auto observer = registered.lock())
            observer->languageLoaded();
    }
}

std::string currentLanguage()
{
    const std::lock_guard lock(mutex);
    return current;
}

}  // namespace nolta::Lang
