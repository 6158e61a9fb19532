/*
 * Plays the operator, the POS and the shop around the real main window. The constructor seeds the
 * simulators and the sandbox, and the methods then act on the window, its tray menu or the job
 * file blocek.txt. Waiting goes through waitFor, which runs the event loop, so the window keeps
 * working while a test waits. Two signs tell that a sale is over: the job file has gone and the
 * window is enabled again. beginSale and finishSale share a promise that holds back the server's
 * answer.
 */
#include "ui/main_window/program.h"

#include <QAction>
#include <QLineEdit>

#include "platform/files.h"
#include "support/source_tree.h"

namespace nolta::test {
namespace {

constexpr char kPassword[] = "test";
// Stored as the pass of USER0, while saveConfiguration types kPassword, so the two constants must
// change together.
constexpr char kPasswordHash[] = "n4yCtAtJqOHiV+ebgKjZGkS/KsbnX2Jt5Y2jJkSrHfk=";

sim::ShopOptions forTests(sim::ShopOptions options)
{
    options.logged = false;
    options.settings["USER0"].insert({"pass", kPasswordHash});
    options.settings["GENERAL"].insert({{"appDelay", "0"}, {"fileDelay", "0"}, {"webInfoDate", "99999"}});
    options.settings["LISTENER"].insert({"interval", "5"});
    return options;
}

void await(const std::function<bool()>& condition)
{
    if (!waitFor(condition))
        throw std::runtime_error("Waited in vain");
}

}  // namespace

Program::Program(sim::ShopOptions options) : shop(sandbox.folder(), forTests(std::move(options)))
{
    // The server reads the fake clock whenever it asks for the time. A Px3100 printer is given the
    // time once, here.
    shop.server().setClock([this] { return std::chrono::system_clock::to_time_t(clock.now()); });
    if (auto* px3100 = dynamic_cast<sim::Px3100*>(&shop.printer()))
        px3100->setTime(clock.now());
    sandbox.reloadConfig();
    Lang::loadLanguage("SK");
    desktop.overlookedText = "Koncove zariadenia PX3100WIN je nepodporovane.";  // Comes with every PX2100 found.
    window.emplace(instance);
}

Program::~Program()
{
    // Lets go of a receipt that beginSale still holds, before any member is destroyed. Without one
    // it does nothing.
    finishSale();
}

void Program::start()
{
    window->show();
    await([this] { return !find(*window, "panelWelcome").isVisibleTo(&*window); });
}

void Program::reopen()
{
    window.reset();
    window.emplace(instance);
}

void Program::choose(const QString& item)
{
    // QAction::trigger is silently ignored on a disabled action, so the test would go on as if the
    // item had been chosen.
    auto& action = find<QAction>(*window, item);
    if (!action.isVisible() || !action.isEnabled())
        throw std::logic_error("The operator cannot choose " + item.toStdString());
    action.trigger();
}

void Program::send(std::uint32_t wParam)
{
    if (!platform::sendMessage(shop.messageName(), {wParam, 0}))
        throw std::runtime_error("The program has no message channel");
}

void Program::putJob(const std::string& job)
{
    sandbox.write("blocek.txt", job);
}

void Program::sell(const std::string& job)
{
    putJob(job);
    // The missing file is not enough: the window stays disabled while the bill is still being
    // made.
    await([this] { return !sandbox.exists("blocek.txt") && window->isEnabled(); });
}

void Program::beginSale()
{
    serverWasAsked_ = false;
    shop.server().setObserver([this, mayAnswer = serverMayAnswer_.emplace().get_future().share()](const auto&) {
        serverWasAsked_ = true;
        mayAnswer.wait();
    });
    putJob();
    await([this] { return serverWasAsked_.load(); });
}

void Program::finishSale()
{
    // Destroying the promise unfulfilled makes its shared state ready, and wait returns without
    // throwing; only get would throw. The observer stays in place, but later requests pass it at
    // once.
    serverMayAnswer_.reset();
}

void Program::whenEnabled(const std::function<void()>& action)
{
    await([this] { return window->isEnabled(); });
    action();
}

void Program::saveConfiguration()
{
    QWidget& config = form("formConfig");
    const auto save = [&] {
        whenEnabled([&] {
            find<QLineEdit>(config, "editLoginPass").setText(kPassword);
            click(config, "buttonLogin");
            click(config, "btnSaveConfig");
        });
        // Other boxes that come first are dropped. If the confirmation never comes, nextBox
        // throws.
        while (desktop.nextBox().text != "Nastavenie je uložené") {
        }
    };
    whenEnabled([&] {
        if (!whileShown(
                config, [&] { choose("Konfiguracia1"); }, save))
            throw std::runtime_error("The configuration window did not open");
    });
}

bool Program::takesJobs()
{
    putJob();
    int looks = 0;
    platform::Timer slowerThanTheListener(std::chrono::milliseconds(10), [&] { ++looks; });
    slowerThanTheListener.start();
    // An untouched job counts as refused only after 21 ticks of 10 ms, about 210 ms, and only
    // while the window is enabled.
    await([&] { return window->isEnabled() && (looks > 20 || !sandbox.exists("blocek.txt")); });
    // remove returns true when the file was still there, which means that nobody took the job.
    return !std::filesystem::remove(shop.jobFile());
}

bool Program::printed(std::string_view text)
{
    sim::Paper& paper = shop.printer().paper();
    const bool found = waitFor([&] { return paper.text().find(text) != std::string::npos && window->isEnabled(); });
    paper.clear();
    return found;
}

QWidget& Program::form(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name)
            return *widget;
    }
    throw std::out_of_range("No window named " + name.toStdString());
}

std::string Program::exampleReceipt()
{
    return platform::readFile(platform::pathText(sourceFile("examples/jobs/receipt.txt"))).value();
}

}  // namespace nolta::test
