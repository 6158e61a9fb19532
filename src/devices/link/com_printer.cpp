#include "devices/link/com_printer.h"

#include <algorithm>
#include <array>

#include "devices/link/link_errors.h"

namespace nolta::qm3100::dal {

namespace {

using namespace std::chrono_literals;
using platform::FlowControl;
using platform::StreamError;
using std::chrono::milliseconds;

constexpr short kPortNotOpen = -1010;
constexpr short kPortWriteFailed = -1011;

constexpr std::array baudRateTable{921600, 460800, 230400, 115200, 57600};

// So that a printer which sends nothing is given up on after one byte's time, not after a whole block's.
constexpr std::size_t kBytesReadSingly = 5;

// Time-outs of 0 ask for no limit, but a dead printer must still not hold a bill for ever.
constexpr milliseconds kLongestWait = 60s;

unsigned baudRate(const ComPrinterConfig& settings)
{
    const bool supported = std::ranges::find(baudRateTable, settings.baud) != baudRateTable.end();
    return static_cast<unsigned>(supported ? settings.baud : baudRateTable.back());
}

FlowControl flowControl(const ComPrinterConfig& settings)
{
    if (settings.comUsb)
        return FlowControl::LinesRaised;
    switch (settings.handshake) {
    case Handshake::DtrDsr:
        return FlowControl::DtrDsr;
    case Handshake::RtsCts:
        return FlowControl::RtsCts;
    default:
        return FlowControl::None;
    }
}

}  // namespace

milliseconds ComPrinter::TimeLimit::forBytes(std::size_t count) const
{
    const milliseconds limit = constant + perByte * static_cast<milliseconds::rep>(count);
    return limit > 0ms ? limit : kLongestWait;
}

ComPrinter::ComPrinter(const ComPrinterConfig& settings)
    : IPrinter(settings),
      readLimit_{milliseconds(settings.comReadConst), milliseconds(settings.comReadMult)},
      writeLimit_{milliseconds(settings.comWriteConst), milliseconds(settings.comWriteMult)},
      readInterval_(settings.comReadInter),
      port_(settings.comPort, baudRate(settings), flowControl(settings))
{
    try {
        port_.open();
    } catch (const StreamError&) {
        throw FmException(kPortNotOpen, "Nepodarilo sa otvoriť COM port"_cp1250);
    }
}

ComPrinter::~ComPrinter()
{
    disconnect();
}

void ComPrinter::connect()
{
    try {
        if (!port_.isOpen())
            port_.open();
    } catch (const StreamError&) {
        throw printerNotResponding();
    }
}

void ComPrinter::write(std::string_view bytes)
{
    if (bytes.empty())
        return;
    try {
        return send(bytes);
    } catch (const StreamError&) {
        port_.close();  // An adapter that was unplugged and put back works only once it is opened again.
    }
    try {
        send(bytes);
    } catch (const StreamError& error) {
        throw FmException(kPortWriteFailed, "Chyba zasielania údajov na COM port: "_cp1250 + error.what());
    }
}

void ComPrinter::writeByte(char byte)
{
    port_.discardInput();
    write({&byte, 1});
}

void ComPrinter::send(std::string_view bytes)
{
    if (!port_.isOpen())
        port_.open();
    port_.write(bytes, writeLimit_.forBytes(bytes.size()));
}

ReadResult ComPrinter::read(std::size_t count)
{
    if (count == 0)
        return readLine();
    ReadResult start = readCount(std::min(count, kBytesReadSingly), byteTimeout());
    if (!start.ok)
        return start;
    const ReadResult rest = readBlock(count - start.data.size());
    return {start.data + rest.data, rest.ok};
}

int ComPrinter::read(std::span<char> buffer)
{
    return copyBlock(readBlock(buffer.size()), buffer);
}

std::string ComPrinter::readBytes(std::size_t count)
{
    const auto [bytes, whole] = readCount(count, byteTimeout());
    return whole ? bytes : "";
}

char ComPrinter::readByte()
{
    if (!port_.isOpen())
        throw FmException(kPortNotOpen, "Printer not connected");
    return port_.readByte(byteTimeout());
}

ReadResult ComPrinter::readLine()
{
    std::string line;
    try {
        for (char byte = port_.readByte(byteTimeout()); byte != '\n'; byte = port_.readByte(byteTimeout()))
            line += byte;
    } catch (const StreamError&) {
        return {};
    }
    if (line.ends_with('\r'))
        line.pop_back();
    return {std::move(line), true};
}

/// The block has its whole time limit to begin; a gap longer than the read interval then ends it.
ReadResult ComPrinter::readBlock(std::size_t count)
{
    const milliseconds limit = readLimit_.forBytes(count);
    if (count > 0 && !port_.waitForInput(1, limit))
        return {};
    return readCount(count, readInterval_ > 0ms ? std::min(readInterval_, limit) : limit);
}

}  // namespace nolta::qm3100::dal
