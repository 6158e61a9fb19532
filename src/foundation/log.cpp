#include "foundation/log.h"

#include <tuple>

#include <fmt/core.h>

#include "foundation/date_time.h"
#include "foundation/errors.h"
#include "platform/files.h"

namespace nolta {

void FileLog::log(short errNo, const std::string& text)
{
    const std::string entry =
        fmt::format("{}ErrNo: {}\t{}\r\n", formatTime(localNow(), "%Y.%m.%d %T :\t"), errNo, text);
    std::ignore = platform::appendToFile(path_, entry);  // There is nowhere left to report it.
}

void logError(const std::exception& error)
{
    LogLocator::get()->log(toFmException(error).code(), error.what());
}

}  // namespace nolta
