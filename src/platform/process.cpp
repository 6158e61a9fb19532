#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <future>
#include <mutex>
#include <sstream>

#include <fmt/core.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/descriptor.h"
#include "platform/files.h"
#include "platform/folder_contents.h"

namespace nolta::platform {
namespace {

constexpr int kSignalStatusBase = 128;

void check(int error)
{
    if (error != 0)
        throw std::system_error(error, std::generic_category());
}

/// A file in memory, unlike a pipe, takes any amount at once and does not mind a child that never reads it.
Descriptor inputFile(std::string_view content)
{
    Descriptor file(::memfd_create("input", MFD_CLOEXEC));
    if (!file || !file.writeAll(content) || ::lseek(file.get(), 0, SEEK_SET) != 0)
        check(errno);
    return file;
}

std::vector<std::string> environmentWith(const std::map<std::string, std::string>& variables)
{
    std::vector<std::string> entries;
    for (char** inherited = environ; *inherited != nullptr; ++inherited) {
        const std::string entry = *inherited;
        if (!variables.contains(entry.substr(0, entry.find('='))))
            entries.push_back(entry);
    }
    for (const auto& [name, value] : variables)
        entries.push_back(fmt::format("{}={}", name, value));
    return entries;
}

std::vector<char*> nullTerminated(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

/// Starts a child in a session of its own, with the signals as a new program expects them.
class Launcher {
public:
    Launcher()
    {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
        sigset_t signals;
        ::sigemptyset(&signals);
        ::posix_spawnattr_setsigmask(&attributes_, &signals);
        ::sigfillset(&signals);
        ::posix_spawnattr_setsigdefault(&attributes_, &signals);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;
    ~Launcher()
    {
        ::posix_spawnattr_destroy(&attributes_);
        ::posix_spawn_file_actions_destroy(&actions_);
    }

    pid_t start(const Command& command) &&
    {
        const Descriptor input = inputFile(command.input);
        check(::posix_spawn_file_actions_adddup2(&actions_, input.get(), STDIN_FILENO));
        // A child that held on to the printer's port or a listening socket would lock out this program's next run.
        check(::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1));
        if (!command.workingFolder.empty())
            check(::posix_spawn_file_actions_addchdir_np(&actions_, nativePath(command.workingFolder).c_str()));

        std::vector<std::string> arguments = command.arguments;
        arguments.insert(arguments.begin(), nativePath(command.program));
        std::vector<std::string> environment = environmentWith(command.environment);
        pid_t child = 0;
        check(::posix_spawn(&child, arguments.front().c_str(), &actions_, &attributes_,
                            nullTerminated(arguments).data(), nullTerminated(environment).data()));
        return child;
    }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
};

/// With WNOWAIT among the `options` the child's number stays reserved.
int awaitExit(pid_t child, int options)
{
    siginfo_t end{};
    while (::waitid(P_PID, static_cast<id_t>(child), &end, WEXITED | options) != 0) {
        if (errno != EINTR)
            check(errno);
    }
    return end.si_code == CLD_EXITED ? end.si_status : kSignalStatusBase + end.si_status;
}

void killAfter(pid_t child, std::chrono::milliseconds limit)
{
    const auto ended = std::async(std::launch::async, awaitExit, child, WNOWAIT);
    if (ended.wait_for(limit) == std::future_status::timeout)
        ::kill(-child, SIGKILL);
}

/// Nobody waits for a detached child, so each start collects those that have ended.
void adopt(pid_t child)
{
    static std::mutex mutex;
    static std::vector<pid_t> children;
    const std::lock_guard lock(mutex);
    std::erase_if(children, [](pid_t earlier) { return ::waitpid(earlier, nullptr, WNOHANG) != 0; });
    children.push_back(child);
}

}  // namespace

int runScript(Command script, std::optional<std::chrono::milliseconds> limit)
{
    // The script runs as the program's account, and so could do all that the account may.
    const std::filesystem::path program = nativePath(script.program);
    const std::string seen = program.is_relative() && !script.workingFolder.empty()
                                 ? pathText(nativePath(script.workingFolder) / program)
                                 : script.program;
    if (const std::optional<std::string> refusal = whyNotToRun(seen))
        throw ScriptRefused(*refusal);
    script.arguments.insert(script.arguments.begin(), {"--", nativePath(script.program)});
    script.program = "/bin/sh";
    const pid_t child = Launcher().start(script);
    if (limit)
        killAfter(child, *limit);
    return awaitExit(child, 0);
}

std::error_code startDetached(const Command& command)
{
    try {
        adopt(Launcher().start(command));
        return {};
    } catch (const std::system_error& error) {
        return error.code();
    }
}

std::optional<std::string> findProgram(std::string_view name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path file = folder / nativePath(name);
        std::error_code ignored;
        if (file.is_absolute() && is_regular_file(file, ignored) && ::access(file.c_str(), X_OK) == 0)
            return pathText(file);
    }
    return std::nullopt;
}

void releaseFreeMemory()
{
    ::malloc_trim(0);
}

}  // namespace nolta::platform
