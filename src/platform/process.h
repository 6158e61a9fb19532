#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// A child inherits this process's environment, standard output and standard error, but no other open file.

namespace nolta::platform {

/// No shell reads any of this, so no character in it has a special meaning.
struct Command {
    /// A path of the logic, as is `workingFolder`. It is not looked for on PATH: see `findProgram`.
    std::string program;
    /// Handed over byte for byte, so in UTF-8: a path goes through `nativePath` first.
    std::vector<std::string> arguments{};
    /// Empty for this process's own.
    std::string workingFolder{};
    /// Variables to set beside the inherited ones, in UTF-8.
    std::map<std::string, std::string> environment{};
    /// The standard input. Unlike the arguments it is hidden from other users.
    std::string input{};
};

/// A script that the program does not run, since another account could have changed it. `what()` says which and why,
/// in code page 1250.
class ScriptRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Has /bin/sh run `script.program`, which need not be executable, and waits for its exit status. A script that a
/// signal ends gives 128 plus the signal's number; one that outlasts `limit` is killed with all that it has started.
/// Throws `ScriptRefused` for a script that another account owns or may write, or that is not a file, and
/// `std::system_error` when the shell cannot be started.
int runScript(Command script, std::optional<std::chrono::milliseconds> limit = std::nullopt);

/// Starts a program that goes its own way and may outlive this one. The error is `no_such_file_or_directory` for a
/// missing program or working folder, `permission_denied` for one that may not be used, or another of the system's.
[[nodiscard]] std::error_code startDetached(const Command& command);

/// The path of the first executable file of that name in the folders of PATH.
std::optional<std::string> findProgram(std::string_view name);

/// Gives the memory that this process has freed back to the system.
void releaseFreeMemory();

}  // namespace nolta::platform
