// rk3100-console: the print manager without windows. Copy it into a program folder and start it there.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <system_error>

#include <fmt/core.h>

#include "console/headless_host.h"
#include "foundation/errors.h"
#include "foundation/lang.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "intake/listeners/bill_listener.h"
#include "model/error_policy.h"
#include "output/pdf/headless_graphics.h"
#include "output/scripts.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/folder_contents.h"
#include "platform/folder_lock.h"
#include "settings/file_config_storage.h"

namespace {

using namespace nolta;
using namespace std::chrono_literals;

constexpr std::string_view kUsage = R"(Usage: rk3100-console

The print manager without windows. Copy it into a program folder, beside its config.ini,
and start it there. It prints what the windows would show and answers every question with No.
It ends on SIGTERM or SIGINT, or when a file named "terminate" appears in its folder.
Where it takes no receipt because nothing on the disk tells whether eKasa holds the number
that the next one would take, it names that number. Once you have checked in eKasa that it
does not hold it, write the number into a file named "checked" in its folder, as its account.
It removes the file; one that another account owns or may write, a link, or one that holds
more than the number does not count, and it says why. What it cannot remove, such as a
folder, does not count either, and it says so once.
Where another program already works in the folder, it says so and ends; where it cannot take
the folder's lock file, or another account may change the folder, it says why on stderr and ends.
Where the message channel of its [MESSAGES] idMessage cannot be set up, it says why and ends.
Each of these ends with exit status 1.
)";

std::atomic<bool> stopRequested = false;

void printLine(std::string_view text)
{
    fmt::print("{}\n", replaceAll(cp1250ToUtf8(text), "\r\n", " "));
    std::fflush(stdout);
}

/// An operator who reads everything and agrees to nothing.
class Terminal final : public NullUserInterface {
public:
    void asyncNotify(const std::string& text) override { notify(text); }
    void notify(const std::string& text) override { printLine("notice: " + text); }

    bool ask(const std::string& question) override
    {
        printLine("question: " + question + " No.");
        return false;
    }

    bool askCautiously(const std::string& question) override { return ask(question); }

    void error(const FmException& error) override
    {
        printLine(fmt::format("error {}: {}", error.code(), qm3100::bll::operatorText(error)));
    }
};

/// The folder listener looks for this file only while it runs, and the TCP listener never.
void checkTerminateFile()
{
    const std::string path = programFile("terminate");
    if (fileExists(path) && !platform::removeFile(path))
        stopRequested = true;
}

/// False when another program, with windows or without, works in the folder, or its lock cannot be taken at all.
bool claimFolder(std::optional<platform::FolderLock>& lock)
{
    try {
        lock.emplace(getExeDirectory());
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::device_or_resource_busy) {
            printLine("notice: " + "Aplikácia je už spustená"_cp1250);
            return false;
        }
        // Without the lock a second till could serve the folder too. The log lies in the folder, which may then not
        // be the program's own to write in.
        if (const auto* refusal = dynamic_cast<const platform::FolderLockRefused*>(&error);
            !refusal || !refusal->refusesFolder())
            logError(error);
        fmt::print(stderr, "{}\n", cp1250ToUtf8(error.what()));
        return false;
    }
    return true;
}

/// False when `check` refuses the folder, or what it holds; then nothing more is written there. What it set right is
/// told and logged.
bool checkFolder(const std::function<std::vector<std::string>()>& check)
{
    try {
        for (const std::string& mended : check()) {
            LogLocator::get()->log(errc::kFileAccess, mended);
            printLine("notice: " + mended);
        }
        return true;
    } catch (const platform::FolderLockRefused& refusal) {
        fmt::print(stderr, "{}\n", cp1250ToUtf8(refusal.what()));  // Nothing is written in such a folder.
        return false;
    }
}

/// False when the folder, or what it holds, is not the program's own; then nothing is written there, not even the lock.
bool checkContents()
{
    return checkFolder([] {
        platform::requireOwnFolder(getExeDirectory());
        return platform::requireOwnContents(getExeDirectory());
    });
}

int serve()
{
    const qm3100::dal::HeadlessGraphics graphics;
    qm3100::dal::writeMissingScripts();
    platform::PlainMainThread mainThread;
    Terminal terminal;
    qm3100::HeadlessHost host(terminal);
    if (!host.startUp())
        return 1;
    printLine(host.model().isListening() ? "ready" : "waiting for the printer");

    platform::Timer terminateWatch(400ms, [&host] {
        checkTerminateFile();
        host.takeCheckedFile();  // The operator's word that eKasa does not hold the number that receipts wait for.
    });
    terminateWatch.start();
    mainThread.runUntil([&] { return stopRequested || host.mustEnd(); });
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    // It takes no argument, so any would be a mistake that must not start a till.
    if (argc > 1) {
        const std::string_view argument = argv[1];
        const bool asksForHelp = argc == 2 && (argument == "--help" || argument == "-h");
        fmt::print(asksForHelp ? stdout : stderr, "{}", kUsage);
        return asksForHelp ? 0 : 2;
    }
    for (const int signal : {SIGTERM, SIGINT})
        std::signal(signal, [](int) { stopRequested = true; });

    static FileLog log(programFile("errorLog.txt"));
    LogLocator::provide(&log);
    std::optional<platform::FolderLock> folderLock;
    if (!checkContents() || !claimFolder(folderLock))
        return 1;
    const bool isConfigured = loadConfiguration();
    if (!checkFolder(requireOwnNamedFiles))
        return 1;
    Lang::loadLanguage(configurationLocator().lang);
    if (!isConfigured)
        printLine(trim(Lang::translate("noConfigMsg", "Please configure application") + " " + configurationProblem()));
    else if (const std::string problem = configurationProblem(); !problem.empty())
        printLine("notice: " + problem);
    qm3100::dal::removeStaleJob(configurationLocator());
    return serve();
}
