#pragma once

#include <future>
#include <optional>

#include "simulators/shop/shop.h"
#include "support/fake_clock.h"
#include "support/recorders.h"
#include "ui/main_window/main_window.h"
#include "ui/single_instance.h"
#include "ui/support/desktop.h"

namespace nolta::test {

/// The program with all its windows, in Slovak, between a simulated printer and eKasa server.
class Program {
public:
    static constexpr char kReady[] = "Pokladnica je pripravená";
    static constexpr char kAttention[] = "Skontrolujte tlačiareň";

    explicit Program(sim::ShopOptions options = {});
    ~Program();

    /// Shows the main window and waits until start-up has ended.
    void start();

    /// Ends the program, and makes it anew from its files, to be started again.
    void reopen();

    /// Chooses an item of the tray menu. Throws when the operator could not.
    void choose(const QString& item);

    /// Sends one of the POS's commands.
    void send(std::uint32_t wParam);

    void putJob(const std::string& job = exampleReceipt());

    /// Hands a job over and waits until the window is done with it.
    void sell(const std::string& job = exampleReceipt());

    /// Hands a receipt over, and leaves it waiting for the server's answer until `finishSale`.
    void beginSale();
    void finishSale();

    /// The windows are disabled during every bill, so the operator has to catch a moment in between.
    void whenEnabled(const std::function<void()>& action);

    /// Logs in as the first user and saves the configuration as it stands.
    void saveConfiguration();

    /// Found out by offering a job, which is taken back if the listener leaves it.
    bool takesJobs();

    /// Waits until that text is on the paper, and then tears the paper off.
    [[nodiscard]] bool printed(std::string_view text);

    std::string text(const QString& name) const { return textOf(*window, name); }
    static QWidget& form(const QString& name);
    static std::string exampleReceipt();

    Sandbox sandbox;
    FakeClock clock;
    sim::Shop shop;
    RecordingLog log;
    Desktop desktop{sandbox};
    qm3100::ui::SingleInstance instance;
    std::optional<qm3100::ui::TformMain> window;

private:
    std::optional<std::promise<void>> serverMayAnswer_;
    std::atomic<bool> serverWasAsked_ = false;
};

}  // namespace nolta::test
