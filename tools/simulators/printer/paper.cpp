#include "simulators/printer/paper.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

#include <iconv.h>

#include "simulators/printer/wire.h"

namespace sim {
namespace {

constexpr std::string_view kQrCommand = "\x1D(k";
constexpr std::size_t kQrHeaderSize = 8;

/// The number in `size` bytes at `offset`, or what has arrived of it.
std::size_t numberAt(std::string_view bytes, std::size_t offset, std::size_t size = 1)
{
    return wire::fromLittleEndian(bytes.substr(std::min(offset, bytes.size()), size));
}

std::size_t starCommandSize(std::string_view bytes)
{
    if (bytes.starts_with("\x1B\x1DyD"))
        return 8 + numberAt(bytes, 6, 2);
    return bytes.starts_with("\x1B\x1DyS") ? 6 : 4;
}

std::size_t escCommandSize(std::string_view bytes)
{
    constexpr std::string_view kWithOneParameter = " !-3EGJMRVadrt{";
    const auto letter = static_cast<char>(numberAt(bytes, 1));
    if (letter == wire::kGs)
        return starCommandSize(bytes);
    if (letter == 'p' || letter == '\a')
        return 5;
    return kWithOneParameter.find(letter) == std::string_view::npos ? 2 : 3;
}

std::size_t gsCommandSize(std::string_view bytes)
{
    switch (numberAt(bytes, 1)) {
    case '(':
        return 5 + numberAt(bytes, 3, 2);
    case 'v':
        return 8 + numberAt(bytes, 4, 2) * numberAt(bytes, 6, 2);
    case 'k':
        return 4 + numberAt(bytes, 3);
    case 'V':
        return numberAt(bytes, 2) >= 'A' ? 4 : 3;
    default:
        return 3;
    }
}

/// The size of the command or character that `bytes` begins with; more than there is while it is incomplete.
std::size_t commandSize(std::string_view bytes)
{
    if (bytes.front() == wire::kEsc)
        return escCommandSize(bytes);
    return bytes.front() == wire::kGs ? gsCommandSize(bytes) : 1;
}

}  // namespace

std::string Paper::bytes() const
{
    const std::lock_guard lock(mutex_);
    return bytes_;
}

std::string Paper::text() const
{
    const std::lock_guard lock(mutex_);
    return text_;
}

std::vector<std::string> Paper::qrCodes() const
{
    const std::lock_guard lock(mutex_);
    return qrCodes_;
}

void Paper::clear()
{
    const std::lock_guard lock(mutex_);
    bytes_.clear();
    bytesRead_ = 0;
    text_.clear();
    qrCodes_.clear();
}

void Paper::observe(Observer observer)
{
    const std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void Paper::print(std::string_view bytes)
{
    const std::lock_guard lock(mutex_);
    bytes_ += bytes;
    const std::string text = recode(readPendingBytes(), "CP852", "UTF-8");
    text_ += text;
    if (observer_)
        observer_(bytes, text);
}

std::string Paper::readPendingBytes()
{
    std::string text;
    while (bytesRead_ < bytes_.size()) {
        const std::string_view pending = std::string_view(bytes_).substr(bytesRead_);
        const std::size_t size = commandSize(pending);
        if (size > pending.size())
            break;
        text += carryOut(pending.substr(0, size));
        bytesRead_ += size;
    }
    return text;
}

std::string Paper::carryOut(std::string_view command)
{
    if (command.starts_with(kQrCommand) && command.size() >= kQrHeaderSize) {
        if (command[6] == 'P')
            storedQrCode_ = command.substr(kQrHeaderSize);
        if (command[6] != 'Q')
            return "";
        qrCodes_.push_back(storedQrCode_);
        return "[QR code]\n";
    }
    if (command.starts_with("\x1Dv"))
        return "[image]\n";
    if (command.starts_with("\x1Dk"))
        return "[barcode]\n";
    if (command.starts_with("\x1DV"))
        return "\n";
    if (command.starts_with("\033d"))
        return std::string(numberAt(command, 2), '\n');
    const bool visible = static_cast<unsigned char>(command.front()) >= ' ' || command == "\n" || command == "\t";
    return visible ? std::string(command) : "";
}

std::string recode(std::string_view text, const char* from, const char* to)
{
    const iconv_t opened = ::iconv_open(to, from);
    if (reinterpret_cast<std::intptr_t>(opened) == -1)
        throw std::system_error(errno, std::generic_category(), "iconv_open");
    const std::unique_ptr<void, int (*)(iconv_t)> converter(opened, ::iconv_close);

    std::string input(text);
    std::string output(input.size() * 4, '\0');
    char* in = input.data();
    char* out = output.data();
    std::size_t inLeft = input.size();
    std::size_t outLeft = output.size();
    while (::iconv(converter.get(), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
        *in = '?';
    output.resize(output.size() - outLeft);
    return output;
}

}  // namespace sim
