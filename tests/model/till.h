#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/headless_host.h"
#include "foundation/escape_codes.h"
#include "platform/code_page.h"
#include "simulators/shop/shop.h"
#include "support/fake_clock.h"
#include "support/recorders.h"
#include "support/sandbox.h"

namespace nolta::test {

/// The POS's end of a connection to the TCP listener or to the message channel.
class PosConnection {
public:
    static PosConnection toPort(std::uint16_t port);
    static PosConnection toChannel(const std::string& name);
    PosConnection(PosConnection&& other) noexcept;
    ~PosConnection();

    void send(std::string_view bytes) const;
    void send(std::uint32_t wParam, std::int32_t lParam) const;

    /// How many bytes have arrived and were not yet taken.
    std::size_t available();
    std::string take(std::size_t count = std::string::npos);

private:
    explicit PosConnection(int socket) : socket_(socket) {}

    int socket_;
    std::string received_;
};

/// The whole system in a sandbox, between a simulated printer and eKasa server, on 14 March 2025 at 09:26:53.
/// The test's thread is its main thread, so the system runs only while the test waits for something.
class Till {
public:
    /// Builds the shop. The program is started by the first job, or by `start`.
    explicit Till(sim::ShopOptions options = {});

    void start();

    /// Ends the program and starts it anew from its files.
    void restart();

    /// Hands a job over through the configured listener, and waits until it is done. Returns the codes of the errors
    /// that the operator has seen since the last call; `lastError` then has the last one's text.
    std::vector<short> run(std::string_view job);

    /// The same through the TCP listener, also while the till takes no job and answers at once. Returns the answer.
    std::string ask(std::string_view command);

    /// Sends the bytes to the TCP listener, and does not wait.
    void send(std::string_view bytes);

    /// Closes the connection that `send`, `run` and `ask` use with the TCP listener; the next one opens another.
    void hangUp() { pos_.reset(); }

    /// The next message on a connection to the channel.
    platform::Message awaitMessage(PosConnection& window);

    /// Throws after some minutes.
    void runUntil(const std::function<bool()>& condition);
    void runUntilIdle();

    std::vector<short> takeErrors();

    /// The rows of a query on the sales database, with '|' between the columns.
    std::vector<std::string> sales(const std::string& query) const;

    /// Creates the sales database, and makes it refuse every sale with "Pokladna zatvorena", as a trigger may: for a
    /// reason that no retry cures. Returns its path.
    std::string refuseSales();

    /// The printed text in UTF-8 since the last call.
    std::string takePaper();

    /// The commands and numbers of the CHDU's X records, such as "XO 1".
    std::vector<std::string> journal();

    /// The lines of "info.txt".
    std::vector<std::string> infoLines() const;

    /// The names of the sections of "pending.ini", none when there is no such file.
    std::vector<std::string> markerSections() const;

    qm3100::bll::NoltaModel& model() { return host->model(); }
    Configuration& config() { return sandbox.config(); }
    sim::Printer& printer() { return shop.printer(); }
    sim::Chdu& chdu() { return shop.printer().chdu(); }
    sim::EkasaServer& server() { return shop.server(); }

    Sandbox sandbox;
    FakeClock clock;
    sim::Shop shop;
    RecordingLog log;
    platform::PlainMainThread mainThread;

    class Screen : public RecordingUi {
    public:
        /// Leaves out the notice that comes with every detection of a CHDU3100.
        void notify(const std::string& text) override
        {
            if (!text.starts_with("Koncove zariadenia"))
                RecordingUi::notify(text);
        }
        void end() override { ++billsEnded; }
        std::atomic<int> billsEnded = 0;
    } screen;

    std::string lastError;  ///< In UTF-8.
    std::optional<qm3100::HeadlessHost> host;

private:
    std::optional<PosConnection> pos_;
};

/// An item record of a receipt: one piece at that price. The name is in UTF-8.
std::string item(std::string_view name, std::string_view code, std::string_view price);

/// A receipt with those records between its opening and its total. `after` follows the total.
std::string receipt(std::string_view items, std::string_view total, std::string_view after = "");

/// A receipt of one item at the basic rate, paid in cash.
std::string sale(std::string_view price = "12.30");

/// The file of that name in examples/jobs/.
std::string exampleJob(std::string_view name);

}  // namespace nolta::test
