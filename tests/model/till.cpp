/*
 * Drives the whole program from a test, playing the POS and the operator. A job goes out through
 * the configured listener, and the program then works while runUntil keeps the main thread going
 * until a condition holds. Bills ended, recorded errors and received bytes are what the waiting
 * and the results rest on. Other helpers read the traces left behind, on paper, in the sales
 * database and in files, or compose jobs in the till's own format.
 */
#include "model/till.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include <fmt/format.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "foundation/bytes.h"
#include "foundation/text.h"
#include "platform/files.h"
#include "storage/schema/receipt_database.h"
#include "support/source_tree.h"

namespace nolta::test {
namespace {

using namespace std::chrono_literals;

// The address keeps its concrete type, so that sizeof gives the length that belongs to its family.
int connectTo(int family, const auto& address)
{
    const int socket = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::system_error(errno, std::generic_category(), "connect");
    return socket;
}

sim::ShopOptions forTests(sim::ShopOptions options)
{
    options.logged = false;
    // insert leaves an existing key alone, so a delay that a test chose itself outlasts these
    // zeros.
    options.settings["GENERAL"].insert({{"appDelay", "0"}, {"fileDelay", "0"}});
    options.settings["LISTENER"].insert({{"interval", "5"}, {"tcpWelcomeMsg", "0"}, {"tcpDisconnectTime", "0"}});
    return options;
}

/// Where a POS looks for the channel: in the user's runtime folder, or in /tmp where there is none.
std::string channelFolder()
{
    // The choice must agree with the program's, or the connection finds no socket. For user 1000
    // without the variable it is /run/user/1000/rk3100 if that runtime folder exists, otherwise
    // /tmp/rk3100-1000.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return std::string(runtime) + "/rk3100";
    const std::string userRuntime = fmt::format("/run/user/{}", ::geteuid());
    return std::filesystem::is_directory(userRuntime) ? userRuntime + "/rk3100"
                                                      : fmt::format("/tmp/rk3100-{}", ::geteuid());
}

}  // namespace

PosConnection PosConnection::toPort(std::uint16_t port)
{
    return PosConnection(connectTo(AF_INET, sockaddr_in{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}}));
}

PosConnection PosConnection::toChannel(const std::string& name)
{
    sockaddr_un address{AF_UNIX};
    // format_to writes no terminator; the zeros from the initialization end the path.
    fmt::format_to(address.sun_path, "{}/{}.sock", channelFolder(), name);
    return PosConnection(connectTo(AF_UNIX, address));
}

// The source is left with -1, so that its destructor does not close the socket now owned here.
// Bytes it had already received are not carried over.
PosConnection::PosConnection(PosConnection&& other) noexcept : socket_(std::exchange(other.socket_, -1)) {}

PosConnection::~PosConnection()
{
    if (socket_ >= 0)
        ::close(socket_);
}

void PosConnection::send(std::string_view bytes) const
{
    // Without MSG_NOSIGNAL, a connection closed by the program would kill the test process by
    // SIGPIPE instead of raising an error.
    if (::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != std::ssize(bytes))
        throw std::system_error(errno, std::generic_category(), "send");
}

void PosConnection::send(std::uint32_t wParam, std::int32_t lParam) const
{
    // Two numbers of four bytes make one frame; awaitMessage takes the answers apart the same way.
    send(uint32ToBytes(wParam) + uint32ToBytes(lParam));
}

std::size_t PosConnection::available()
{
    std::array<char, 4096> buffer;
    // Never blocks: the loop ends when nothing is waiting, and also when the other end has closed.
    for (ssize_t count = 0; (count = ::recv(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT)) > 0;)
        received_.append(buffer.data(), count);
    return received_.size();
}

std::string PosConnection::take(std::size_t count)
{
    // Fetches what has arrived in the meantime. If there is less than count, the result is simply
    // shorter.
    available();
    std::string bytes = received_.substr(0, count);
    received_.erase(0, count);
    return bytes;
}

// The shop is set up in the sandbox's folder, which therefore has to be declared, and so built,
// before it.
Till::Till(sim::ShopOptions options) : shop(sandbox.folder(), forTests(std::move(options)))
{
    // The server asks the test's clock anew whenever it needs the time, while the printer below
    // gets its time once. The captured pointer requires that the Till stays in place.
    server().setClock([this] { return std::chrono::system_clock::to_time_t(clock.now()); });
    if (auto* px3100 = dynamic_cast<sim::Px3100*>(&printer()))
        px3100->setTime(clock.now());
    sandbox.reloadConfig();
}

void Till::start()
{
    if (host)
        return;
    pos_.reset();  // It ended with the program that was listening, and another program would never hear it.
    host.emplace(screen).startUp();
}

void Till::restart()
{
    // Has to come first, because start does nothing while a host exists.
    host.reset();
    sandbox.reloadConfig();
    start();
}

std::vector<short> Till::run(std::string_view job)
{
    start();
    // Read before the job goes out, so that the wait ends with this job's bill and not with an
    // earlier one.
    const int before = screen.billsEnded;
    if (config().listenerType == ListenerType::Folder)
        sandbox.write("blocek.txt", job);
    else
        send(job);
    runUntil([&] { return screen.billsEnded > before; });
    // The end of a bill need not be the end of the work, and errors may still come.
    runUntilIdle();
    return takeErrors();
}

std::string Till::ask(std::string_view command)
{
    start();
    const int before = screen.billsEnded;
    send(command);
    // While the till takes no job, the answer comes at once without a bill.
    runUntil([&] { return screen.billsEnded > before || (pos_->available() > 0 && !model().isBusy()); });
    runUntilIdle();
    // Drops the errors so that the next run does not report them as its own; lastError still
    // receives the text.
    takeErrors();
    return pos_->take();
}

void Till::send(std::string_view bytes)
{
    // Comes before the look at pos_, since starting the program discards the old connection.
    start();
    if (!pos_)
        pos_.emplace(PosConnection::toPort(shop.listenerPort()));
    pos_->send(bytes);
}

platform::Message Till::awaitMessage(PosConnection& window)
{
    // Bytes beyond the first eight stay with the connection for the next message.
    runUntil([&] { return window.available() >= 8; });
    const std::string frame = window.take(8);
    return {bytesToUInt32(frame), static_cast<std::int32_t>(bytesToUInt32(frame.substr(4)))};
}

void Till::runUntil(const std::function<bool()>& condition)
{
    // Uses the steady clock, as the test's own clock may stand still. The exception is the way out
    // of a wait whose condition never comes true.
    const auto deadline = std::chrono::steady_clock::now() + 4min;
    mainThread.runUntil([&] {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("Waited in vain");
        return condition();
    });
}

void Till::runUntilIdle()
{
    runUntil([this] { return !model().isBusy(); });
}

std::vector<short> Till::takeErrors()
{
    std::vector<short> codes;
    for (const Coded& error : screen.errors.take()) {
        codes.push_back(error.code);
        // Keeps its earlier text when there are no new errors.
        lastError = cp1250ToUtf8(error.text);
    }
    return codes;
}

std::string Till::refuseSales()
{
    const std::string path = sandbox.path("Sales/sales.db");
    std::filesystem::create_directories(sandbox.folder() / "Sales");
    // Creates the Receipt table that the trigger needs, and the file without which sales() would
    // return before running the statement. The trigger is stored in the database, so it also
    // outlasts a restart.
    qm3100::dal::openReceiptDatabase(path);
    sales("CREATE TRIGGER Closed BEFORE INSERT ON Receipt BEGIN SELECT RAISE(ABORT, 'Pokladna zatvorena'); END");
    return path;
}

std::vector<std::string> Till::sales(const std::string& query) const
{
    std::vector<std::string> rows;
    // sqlite3_open would start a new database where there is none, and the query would then fail
    // for want of tables.
    if (!sandbox.exists("Sales/sales.db"))
        return rows;
    sqlite3* handle = nullptr;
    sqlite3_open(sandbox.path("Sales/sales.db").c_str(), &handle);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> database(handle, sqlite3_close);
    // Captures nothing, so that it can serve as a C callback; the rows come in through target.
    // NULL arrives as a null pointer and becomes empty text: 42 and NULL give "42|".
    const auto addRow = [](void* target, int count, char** values, char**) {
        std::string& row = static_cast<std::vector<std::string>*>(target)->emplace_back();
        for (int i = 0; i < count; ++i)
            row += (i > 0 ? "|" : "") + cp1250ToUtf8(values[i] ? values[i] : "");
        return 0;
    };
    if (sqlite3_exec(handle, query.c_str(), addRow, &rows, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(handle));
    return rows;
}

std::string Till::takePaper()
{
    std::string text = printer().paper().text();
    printer().paper().clear();
    return text;
}

std::vector<std::string> Till::journal()
{
    std::vector<std::string> entries;
    for (const sim::ChduRecord& record : chdu().records("X"))
        entries.push_back(fmt::format("{} {}", record.command, record.number));
    return entries;
}

std::vector<std::string> Till::infoLines() const
{
    const std::string text = sandbox.read("info.txt");
    std::vector<std::string> lines;
    for (const std::string_view line : split(text, '\n'))
        lines.push_back(trim(line));
    return lines;
}

std::vector<std::string> Till::markerSections() const
{
    const std::string marker = sandbox.read("pending.ini");
    std::vector<std::string> sections;
    for (const std::string_view line : split(marker, '\n')) {
        // Both characters are required, so the line has at least two and the length below cannot
        // go under zero: "[A]" gives "A".
        if (line.starts_with('[') && line.ends_with(']'))
            sections.emplace_back(line.substr(1, line.size() - 2));
    }
    return sections;
}

std::string item(std::string_view name, std::string_view code, std::string_view price)
{
    // The price stands twice because the quantity is 1, making unit price and line price equal.
    // The name alone is converted; code and price are expected in ASCII.
    return fmt::format("^D{}^k\r\n^Q1^k ^Mks^k x ^J{}^k \033{} {} EUR\r\n", utf8ToCp1250(name), price, code, price);
}

std::string receipt(std::string_view items, std::string_view total, std::string_view after)
{
    // The total is not computed from the items, so the caller has to keep the two in agreement.
    return fmt::format("\033b\r\n{}\033k {} EUR\r\n{}\033e", items, total, after);
}

std::string sale(std::string_view price)
{
    return receipt(item("Dáždnik", "1NNN", price), price);
}

std::string exampleJob(std::string_view name)
{
    // value() throws if the file could not be read, so a misspelt name stops the test here and
    // does not pass as an empty job.
    return platform::readFile(platform::pathText(sourceFile("examples/jobs") / name)).value();
}

}  // namespace nolta::test
