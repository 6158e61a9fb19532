#pragma once

#include <exception>
#include <string>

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

/// Appends one dated line for each entry, and keeps no file open in between.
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

}  // namespace nolta
