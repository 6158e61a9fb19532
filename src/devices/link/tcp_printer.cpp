#include "devices/link/tcp_printer.h"

#include <algorithm>

#include "devices/link/link_errors.h"
#include "platform/clock.h"

namespace nolta::qm3100::dal {

namespace {

using namespace std::chrono_literals;

constexpr short kNotConnected = -1237;
constexpr auto kConnectPause = 500ms;
constexpr std::string_view kLineEnd = "\r\n";

// No setting limits a write. This only keeps a peer that has stopped reading from holding a bill for ever.
constexpr auto kWriteTimeout = 60s;

}  // namespace

TcpPrinter::TcpPrinter(const TcpPrinterConfig& settings)
    : IPrinter(settings),
      host_(settings.tcpHost),
      port_(static_cast<std::uint16_t>(settings.tcpPort)),
      connectTimeout_(std::max(std::chrono::milliseconds(settings.tcpConTime), kConnectPause)),
      readTimeout_(settings.tcpReadTime)
{}

TcpPrinter::~TcpPrinter()
{
    disconnect();
}

void TcpPrinter::connect()
{
    for (auto attempts = connectTimeout_ / kConnectPause; attempts > 0 && !isConnected(); --attempts) {
        try {
            return client_.connect(host_, port_, connectTimeout_);
        } catch (const platform::StreamError&) {
            platform::sleepFor(kConnectPause);
        }
    }
}

void TcpPrinter::write(std::string_view bytes)
{
    if (bytes.empty())
        return;
    client_.discardInput();  // First, because unread input hides that the printer has ended the connection.
    connect();
    if (!isConnected())
        throw printerNotResponding();
    try {
        client_.write(bytes, kWriteTimeout);
    } catch (const platform::StreamError& error) {
        throw FmException(errc::kPrinterSilent, error.what());
    }
}

ReadResult TcpPrinter::read(std::size_t count)
{
    connect();
    if (count > 0)
        return readCount(count, readTimeout_);
    std::string line = readLine();
    const bool ok = !line.empty();
    return {std::move(line), ok};
}

int TcpPrinter::read(std::span<char> buffer)
{
    connect();
    return isConnected() ? copyBlock(readCount(buffer.size(), readTimeout_), buffer) : 0;
}

std::string TcpPrinter::readBytes(std::size_t count)
{
    connect();
    return readCount(count, readTimeout_).data;
}

char TcpPrinter::readByte()
{
    if (!isConnected())
        throw FmException(kNotConnected, "TCP-IP Printer  is not connected - readByte()");
    return client_.readByte(readTimeout_);
}

std::string TcpPrinter::readLine()
{
    // A line that has begun may also end by falling silent.
    std::string line;
    while (!line.ends_with(kLineEnd) && client_.waitForInput(1, line.empty() ? readTimeout_ : readTimeout_ / 4))
        line += client_.take(1);
    // An empty line keeps its end, which tells it from no answer.
    if (line.ends_with(kLineEnd) && line != kLineEnd)
        line.resize(line.size() - kLineEnd.size());
    return line;
}

}  // namespace nolta::qm3100::dal
