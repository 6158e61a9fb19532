#include "foundation/log.h"

#include <mutex>
#include <set>
#include <tuple>

#include <fmt/core.h>

#include "foundation/date_time.h"
#include "foundation/errors.h"
#include "platform/files.h"

namespace nolta {
namespace {

/// Each line break inside an entry becomes " / ", so that one entry is one line of the file; those at its end go.
std::string onOneLine(std::string_view text)
{
    while (text.ends_with('\n') || text.ends_with('\r'))
        text.remove_suffix(1);
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            line += " / ";
            i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        } else {
            line += text[i];
        }
    }
    return line;
}

}  // namespace

void FileLog::log(short errNo, const std::string& text)
{
    const std::string entry =
        fmt::format("{}ErrNo: {}\t{}\r\n", formatTime(localNow(), "%Y.%m.%d %T :\t"), errNo, onOneLine(text));
    // A fault may quote what a customer gave, so the log is its user's alone. There is nowhere left to report a
    // failure to write it.
    std::ignore = platform::appendToFile(path_, entry, platform::Access::OwnerOnly);
}

void logError(const std::exception& error)
{
    LogLocator::get()->log(toFmException(error).code(), error.what());
}

void logRefusedAppend(std::string_view kind, const std::string& path, std::error_code reason)
{
    static std::mutex mutex;
    static std::set<std::string> refused;
    {
        const std::lock_guard lock(mutex);
        if (!refused.insert(path).second)
            return;
    }
    LogLocator::get()->log(errc::kFileAccess, fmt::format("{}: '{}': {}", kind, path, reason.message()));
}

}  // namespace nolta
