#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "foundation/lang.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "intake/listeners/bill_listener.h"
#include "output/scripts.h"
#include "platform/folder_contents.h"
#include "platform/process.h"
#include "settings/file_config_storage.h"
#include "ui/common/application.h"
#include "ui/common/handlers.h"
#include "ui/common/message_box.h"
#include "ui/common/styles.h"
#include "ui/common/text.h"
#include "ui/main_window/main_window.h"
#include "ui/single_instance.h"

namespace nolta::qm3100::ui {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kUsage = R"(Usage: rk3100

The print manager of one till. It works in the folder where it lies, beside its config.ini,
and waits in the tray for the jobs of the point-of-sale program. It takes Qt's own options,
such as -platform, and no other argument.
)";

bool asksForHelp(std::span<char* const> arguments)
{
    return std::ranges::any_of(arguments,
                               [](std::string_view argument) { return argument == "--help" || argument == "-h"; });
}

/// The options that Qt takes off the command line itself, the first ones with a value after them.
constexpr std::string_view kQtOptionsWithValue[] = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qmljsdebugger",
    "qwindowgeometry",
    "qwindowicon",
    "qwindowtitle",
    "session",
    "display",
    "geometry",
    "title",
    "name",
    "style",
    "stylesheet",
    "visual",
    "im",
};
constexpr std::string_view kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

/// Whether an argument is one that Qt does not know. Looked for before Qt starts, since without a display Qt would end
/// the program before it could say so.
bool hasArgumentOutsideQt(std::span<char* const> arguments)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view option = arguments[i];
        if (!option.starts_with('-'))
            return true;
        option.remove_prefix(option.starts_with("--") ? 2 : 1);
        const bool hasValue = option.find('=') != std::string_view::npos;
        option = option.substr(0, option.find('='));
        if (std::ranges::find(kQtFlags, option) != std::end(kQtFlags))
            continue;
        if (std::ranges::find(kQtOptionsWithValue, option) == std::end(kQtOptionsWithValue))
            return true;
        if (!hasValue && ++i == arguments.size())
            return true;  // Its value is missing.
    }
    return false;
}

std::atomic<bool> stopRequested = false;

/// A logout, `kill` or Ctrl-C asks the program to end. Catching them also overrides a disposition to ignore them that
/// the program may have inherited.
void catchStopRequests()
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, [](int) { stopRequested = true; });
}

/// While it lives, the event loop runs `stop` for each request to end the program.
class StopWatch {
public:
    explicit StopWatch(std::function<void()> stop)
        : timer_(1s, [stop = std::move(stop)] {
              if (stopRequested.exchange(false))
                  stop();
          })
    {
        timer_.start();
    }

private:
    platform::Timer timer_;
};

/// Shows a box before the main window exists. Returns false when a request to end the program has closed it: there is
/// nothing to finish yet, so the program ends at once.
bool showBeforeWindow(const std::function<void()>& box)
{
    bool stopped = false;
    const StopWatch watch([&stopped] {
        stopped = true;
        Application::exit();  // Also ends the box's own event loop, and any that would follow.
    });
    box();
    return !stopped;
}

/// Returns whether there was a "config.ini" to read.
bool loadSettings()
{
    const bool wasRead = loadConfiguration();
    Lang::loadLanguage(configurationLocator().lang);
    return wasRead;
}

/// With the cause when there is a "config.ini" that could not be read whole, or a header or footer that could not be
/// read; only the cause when the settings were read.
QString notConfiguredText(bool isConfigured)
{
    const std::string problem = configurationProblem();
    if (isConfigured)
        return toUnicodeString(problem);
    const QString text = translated("noConfigMsg", "Please configure application");
    return problem.empty() ? text : text + "\n\n" + toUnicodeString(problem);
}

/// The operator is told only what is true: a program in another session, or one without windows, cannot be shown.
void handOverToRunningInstance(const std::string& title)
{
    const bool isShown = SingleInstance::askToRestore(title);
    showBeforeWindow([isShown] {
        showWarning(isShown ? "Aplikácia je už spustená\r\nPrepínam na spustenú aplikáciu."
                            : "Aplikácia je už spustená v inej relácii alebo bez okien.\r\n"
                              "Nedá sa na ňu prepnúť. Ukončite ju tam, ak chcete pracovať tu.");
    });
}

/// Says which file or folder keeps the lock from being taken, and why: two tills must never serve one folder. Also on
/// stderr, for a start without a screen that anyone looks at.
int refuseToServe(const platform::FolderLockRefused& refusal)
{
    if (!refusal.refusesFolder())
        logError(refusal);  // The log lies in the folder, which is then not the program's own to write in.
    fmt::print(stderr, "{}\n", cp1250ToUtf8(refusal.what()));
    showBeforeWindow([&refusal] { showWarning(toUnicodeString(refusal.what())); });
    return 1;
}

/// What the start set right in the folder: also in the log, which keeps it after the box is gone.
void tellMended(const std::vector<std::string>& mended)
{
    std::string text;
    for (const std::string& each : mended) {
        LogLocator::get()->log(errc::kFileAccess, each);
        text += (text.empty() ? "" : "\r\n\r\n") + each;
    }
    showInformation(toUnicodeString(text));
}

void runStartScript()
{
    if (const std::string script = programFile("startApp.bat"); fileExists(script))
        platform::runScript({.program = script, .workingFolder = getExeDirectory()});
}

/// A request to end closes the program as the operator would, so a bill in progress is finished.
void runUntilClosed(TformMain& formMain)
{
    const StopWatch watch([&formMain] { formMain.endOnRequest(); });
    formMain.show();
    Application::exec();
}

/// The program's exit status.
int run()
{
    catchStopRequests();
    const Configuration& config = configurationLocator();

    // Nothing in the folder is touched before it is clear that it is the program's own, and that no other instance is
    // working there. Reading the settings may log a fault of theirs.
    SingleInstance instance;
    std::vector<std::string> mended;
    try {
        platform::requireOwnFolder(getExeDirectory());
        mended = platform::requireOwnContents(getExeDirectory());
        applyStyle(storedStyle());
        loadSettings();
        if (!instance.claim(config.messages.idApp)) {
            handOverToRunningInstance(config.messages.idApp);
            return 1;  // As a console's, so that a script can tell that this start did not serve.
        }
    } catch (const platform::FolderLockRefused& refusal) {
        return refuseToServe(refusal);
    }
    if (!mended.empty() && !showBeforeWindow([&mended] { tellMended(mended); }))
        return 0;

    dal::writeMissingScripts();
    runGuarded(runStartScript);
    const bool isConfigured = loadSettings();  // The script may have changed them.
    try {
        mended = requireOwnNamedFiles();
    } catch (const platform::FolderLockRefused& refusal) {
        return refuseToServe(refusal);
    }
    if (!mended.empty() && !showBeforeWindow([&mended] { tellMended(mended); }))
        return 0;
    dal::removeStaleJob(config);
    if ((!isConfigured || !configurationProblem().empty()) &&
        !showBeforeWindow([isConfigured] { showInformation(notConfiguredText(isConfigured)); }))
        return 0;
    if (stopRequested)
        return 0;  // The request came while the start script ran, and nothing has started yet.

    TformMain formMain(instance);
    runUntilClosed(formMain);
    formMain.releaseModel();
    config.save();
    return 0;
}

}  // namespace
}  // namespace nolta::qm3100::ui

int main(int argc, char* argv[])
{
    using namespace nolta;
    using qm3100::ui::kUsage;

    // Looked for before Qt starts, since Qt needs a display.
    const std::span<char* const> arguments(argv + 1, argv + argc);
    if (qm3100::ui::asksForHelp(arguments)) {
        fmt::print("{}", kUsage);
        return 0;
    }
    if (qm3100::ui::hasArgumentOutsideQt(arguments)) {
        fmt::print(stderr, "{}", kUsage);
        return 2;
    }
    FileLog log(programFile("errorLog.txt"));
    LogLocator::provide(&log);
    const qm3100::ui::Application application(argc, argv);
    if (argc > 1) {  // Qt has taken its own options. Anything left is a mistake, which must not start a till.
        fmt::print(stderr, "{}", kUsage);
        return 2;
    }
    int status = 0;
    qm3100::ui::runGuarded([&status] { status = qm3100::ui::run(); });
    return status;
}
