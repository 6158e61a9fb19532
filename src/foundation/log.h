#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <system_error>

#include "foundation/locator.h"

namespace nolta {

class Log {
public:
    virtual ~Log() = default;

    /// Callable from any thread. An entry that cannot be written is dropped.
    virtual void log(short errNo, const std::string& text) = 0;
};

class NullLog : public Log {
public:
    void log(short, const std::string&) override {}
};

/// Appends one dated line for each entry, and keeps no file open in between. A line break inside an entry is written
/// as " / ".
class FileLog : public Log {
public:
    explicit FileLog(std::string path) : path_(std::move(path)) {}

    void log(short errNo, const std::string& text) override;

private:
    std::string path_;
};

using LogLocator = Locator<Log, NullLog>;

/// Logs an exception under the code that `toFmException` gives it.
void logError(const std::exception& error);

/// Logs under -1104 that an append to a file was refused, once for each file while the program runs: a file that
/// refuses one append refuses the next, and a line for each would bury the log. `kind` names the file's use.
void logRefusedAppend(std::string_view kind, const std::string& path, std::error_code reason);

}  // namespace nolta
