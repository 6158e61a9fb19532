/*
 * Starts the console program from a sandbox folder as a child process and follows its start-up
 * through the output file. A caller polls `isReady` until it returns true; the destructor kills
 * the child and reaps it.
 */
#include "promise/console_process.h"

#include <array>
#include <csignal>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/text.h"

namespace nolta::test {

// Runs append to one file, so its size before the start marks where this run's output begins. The
// folder is kept by reference and must outlive this object.
ConsoleProcess::ConsoleProcess(const Sandbox& folder) : folder_(folder), outputStart_(folder.read(kOutputFile).size())
{
    std::string program = folder.folder() / "rk3100-console";
    const std::string output = folder.folder() / kOutputFile;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    const std::array<char*, 2> arguments = {program.data(), nullptr};
    const int error = ::posix_spawn(&id_, program.c_str(), &actions, nullptr, arguments.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // `posix_spawn` returns its error instead of setting errno. Throwing here also means that the
    // destructor does not run, whose `kill` with id 0 would hit the test's own process group.
    if (error != 0)
        throw std::system_error(error, std::generic_category(), program);
}

ConsoleProcess::~ConsoleProcess()
{
    ::kill(id_, SIGKILL);
    ::waitpid(id_, nullptr, 0);
}

bool ConsoleProcess::isReady()
{
    // WNOWAIT leaves an ended child unreaped, so its id stays valid for the destructor. With
    // WNOHANG, `si_pid` stays 0 while it runs.
    siginfo_t end{};
    ::waitid(P_PID, id_, &end, WEXITED | WNOHANG | WNOWAIT);
    const std::string output = folder_.read(kOutputFile).substr(outputStart_);
    if (end.si_pid != 0 || contains(output, "waiting for the printer\n"))
        throw std::runtime_error("The console takes no jobs:\n" + output);
    return contains(output, "ready\n");
}

}  // namespace nolta::test
