#pragma once

#include <string>

#include <sys/types.h>

#include "support/sandbox.h"

namespace nolta::test {

/// One run of the `rk3100-console` that lies in a program folder. It is killed when this object goes.
class ConsoleProcess {
public:
    /// What all runs print is gathered in this file of the folder.
    static constexpr char kOutputFile[] = "console.txt";

    explicit ConsoleProcess(const Sandbox& folder);
    ~ConsoleProcess();
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;

    /// Whether start-up has ended. Throws when the program has ended by itself, or could not use the printer.
    bool isReady();

private:
    const Sandbox& folder_;
    std::size_t outputStart_;
    pid_t id_ = 0;
};

}  // namespace nolta::test
