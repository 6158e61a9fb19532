#include "devices/link/printer.h"

#include "devices/link/printer_chdu.h"
#include "devices/qr/qr_commands.h"
#include "foundation/bytes.h"
#include "foundation/constants.h"
#include "foundation/escape_codes.h"
#include "foundation/log.h"
#include "foundation/user_interface.h"

namespace nolta::qm3100::dal {

namespace {

constexpr char kGs = '\x1D';
constexpr std::size_t kModelAnswerSize = 8;

}  // namespace

IPrinter::IPrinter(const PrinterConfig& settings)
    : config_(settings.clone()), chduHandler_(std::make_unique<PrinterChdu>(*this))
{}

IPrinter::~IPrinter() = default;

PrinterModel IPrinter::getModel(bool force)
{
    if (force || model_ == PrinterModel::Unknown)
        detectModel();
    return model_;
}

void IPrinter::detectModel()
{
    write(kEsci);
    const std::string answer = read(kModelAnswerSize).data;
    if (answer == kPrinterModelCode) {
        model_ = PrinterModel::Px3100;
    } else if (answer == kChduModelName) {
        model_ = PrinterModel::Px2100;
        UiLocator::get()->notify("Koncove zariadenia PX3100WIN je nepodporovane.");
    }
}

void IPrinter::openDrawer(int kind)
{
    fiscal().openDrawer(kind, parseHexByteList(config_->sequences.drawer));
}

void IPrinter::openConfiguredDrawer()
{
    openDrawer(config_->drawerType);
}

CentringSequences IPrinter::centringSequences() const
{
    if (config_->epson)
        return {{kEsc, 'a', '1'}, {kEsc, 'a', '0'}};
    return {{kEsc, kGs, 'a', '1'}, {kEsc, kGs, 'a', '0'}};
}

std::string IPrinter::qrCode(std::string_view text) const
{
    // Printers get the Epson form of this command whatever the `epson` setting says.
    return selectQrBuilder("epson", config_->qrGraphic)(text);
}

std::string IPrinter::initSequence() const
{
    return '\r' + parseHexByteList(config_->sequences.init);
}

void IPrinter::disconnect() noexcept
{
    CHDU::Vault& vault = chdu().vault();
    try {
        if (stream().isOpen() && model_ == PrinterModel::Px2100 && vault.isReady())
            vault.close();
    } catch (const std::exception& error) {
        logError(error);
    }
    vault.abandon();
    stream().close();
}

std::string IPrinter::readUntil(char terminator, int count)
{
    std::string text;
    while (count > 0) {
        text += readByte();
        if (text.back() == terminator)
            --count;
    }
    return text;
}

ReadResult IPrinter::readResponse(bool raw)
{
    ReadResult first = readCount(1, byteTimeout());
    if (raw)
        return first;
    if (!first.ok || first.data.front() != kAck)
        return {};
    const ReadResult length = readCount(2, byteTimeout());
    ReadResult answer = length.ok ? readCount(bytesToUInt16BE(length.data), byteTimeout()) : ReadResult{};
    return answer.ok ? answer : ReadResult{};
}

std::string IPrinter::readBytesIfAvailable(std::size_t count, std::chrono::milliseconds wait)
{
    return stream().waitForInput(count, wait) ? stream().take(count) : "";
}

ReadResult IPrinter::readCount(std::size_t count, std::chrono::milliseconds patience)
{
    std::string data;
    while (data.size() < count && stream().waitForInput(1, patience))
        data += stream().take(count - data.size());
    const bool whole = data.size() == count;
    return {std::move(data), whole};
}

int IPrinter::copyBlock(const ReadResult& block, std::span<char> buffer)
{
    return block.ok ? static_cast<int>(block.data.copy(buffer.data(), buffer.size())) : -1;
}

}  // namespace nolta::qm3100::dal
