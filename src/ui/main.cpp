#include <atomic>
#include <csignal>

#include "foundation/lang.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "intake/listeners/bill_listener.h"
#include "output/scripts.h"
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

std::atomic<bool> stopRequested = false;

/// Returns whether there was a "config.ini" to read.
bool loadSettings()
{
    const bool wasRead = loadConfiguration();
    Lang::loadLanguage(configurationLocator().lang);
    return wasRead;
}

void handOverToRunningInstance(const std::string& title)
{
    showWarning("Aplikácia je už spustená\r\nPrepínam na spustenú aplikáciu.");
    SingleInstance::askToRestore(title);
}

void runStartScript()
{
    if (const std::string script = programFile("startApp.bat"); fileExists(script))
        platform::runScript({.program = script, .workingFolder = getExeDirectory()});
}

/// A logout or Ctrl-C closes the program as the operator would, so a bill in progress is finished.
void runUntilClosed(TformMain& formMain)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, [](int) { stopRequested = true; });
    platform::Timer signalWatch(1s, [&formMain] {
        if (stopRequested.exchange(false))
            formMain.beginClosing();
    });
    signalWatch.start();
    formMain.show();
    Application::exec();
}

void run()
{
    const Configuration& config = configurationLocator();
    applyStyle(storedStyle());
    loadSettings();

    // Nothing in the folder is touched before it is clear that no other instance is working there.
    SingleInstance instance;
    if (!instance.claim(config.messages.idApp))
        return handOverToRunningInstance(config.messages.idApp);

    dal::writeMissingScripts();
    runGuarded(runStartScript);
    const bool isConfigured = loadSettings();  // The script may have changed them.
    dal::removeStaleJob(config);
    if (!isConfigured)
        showInformation(translated("noConfigMsg", "Please configure application"));

    TformMain formMain(instance);
    runUntilClosed(formMain);
    formMain.releaseModel();
    config.save();
}

}  // namespace
}  // namespace nolta::qm3100::ui

int main(int argc, char* argv[])
{
    using namespace nolta;

    FileLog log(programFile("errorLog.txt"));
    LogLocator::provide(&log);
    const qm3100::ui::Application application(argc, argv);
    qm3100::ui::runGuarded(qm3100::ui::run);
    return 0;
}
