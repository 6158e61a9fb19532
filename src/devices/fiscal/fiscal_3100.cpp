#include "devices/fiscal/fiscal_3100.h"

#include <algorithm>
#include <exception>
#include <span>

#include "devices/fiscal/status_frame.h"
#include "devices/link/printer.h"
#include "devices/link/vat_commands.h"
#include "foundation/constants.h"
#include "foundation/errors.h"
#include "foundation/escape_codes.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "intake/receipt.h"

namespace nolta::qm3100::dal {
namespace {

using be::PrinterStatus;

constexpr std::size_t kVersionSize = 2;
constexpr std::string_view kModelName = kPrinterModelCode.substr(0, kPrinterModelCode.size() - kVersionSize);
constexpr int kStatusReads = 2;
constexpr int kHighestVatRate = 99;

/// The printer acts on a job only once it has seen ESC e.
std::string terminated(std::string_view job)
{
    std::string text(job);
    if (!contains(job, kEsce))
        text += kEsce;
    return text;
}

void sendDocument(IPrinter& printer, std::string_view job)
{
    try {
        printer.write(job);
    } catch (const FmException& error) {
        printer.disconnect();
        throw FmException(error.code(), "Chyba pri spracovaní dokladu.\r\n Príčina: "_cp1250 + error.what());
    }
}

std::string readAnswer(IPrinter& printer, const JobSequence& command)
{
    if (command.isReplyCommand()) {
        const ReadResult answer = printer.readResponse(command.isRawReplyCommand());
        return answer.ok ? answer.data : std::string();
    }
    if (command.hasEtxReply()) {
        const std::string answer = printer.readUntil(kEtx, 1);
        return answer.substr(0, answer.find('\0'));
    }
    return printer.readBytes(static_cast<std::size_t>(command.replyLength()));
}

/// Stray bytes may precede the frame.
std::string readStatusFrame(IPrinter& printer)
{
    std::string received(kStatusFrameSize, '\0');
    for (int attempt = 0; attempt < kStatusReads; ++attempt) {
        if (printer.read(std::span(received)) <= 0)
            continue;
        if (const std::size_t start = received.find(kStatusFrameStart); start != std::string::npos)
            return received.substr(start) + printer.readBytes(start);
    }
    return received;
}

}  // namespace

std::string Fiscal3100::printReceipt(const be::Receipt& receipt)
{
    const std::string job = terminated(receipt.text);
    if (receipt.sequence.isNonReceipt())
        printer().write(job);
    else
        sendDocument(printer(), job);
    return receipt.sequence.isCommand() ? readAnswer(printer(), receipt.sequence) : std::string();
}

PrinterStatus Fiscal3100::checkState()
{
    if (remember(status(nullptr)) != PrinterStatus::Ready)
        return state();

    printer().write(kEsci);
    const ReadResult name = printer().read(kModelName.size());
    if (!name.ok || name.data != kModelName)
        return remember(PrinterStatus::InfoReadFailed);
    versionText_ = printer().read(kVersionSize).data;
    return PrinterStatus::Ready;
}

PrinterStatus Fiscal3100::status(std::int16_t* rawStatus)
{
    if (!configurationLocator().sendDC1)
        return PrinterStatus::Ready;
    try {
        printer().write(kEscDc1);
        const std::string frame = readStatusFrame(printer());
        if (rawStatus != nullptr)
            *rawStatus = static_cast<std::int16_t>(statusWord(frame));
        return remember(decodeStatusFrame(frame));
    } catch (const std::exception&) {
        return remember(PrinterStatus::CommunicationError);
    }
}

void Fiscal3100::openDrawer(int /*kind*/, std::string_view /*customSequence*/)
{
    printer().write(terminated(kEsco));
}

bool Fiscal3100::printLastDocumentCopy()
{
    printer().write(terminated(kEscc));
    return true;
}

int Fiscal3100::model() const
{
    return static_cast<int>(PrinterModel::Px3100);
}

std::string Fiscal3100::version()
{
    if (versionText_.empty())
        checkState();
    return versionText_;
}

VatRates Fiscal3100::readVatRates()
{
    printer().write(vatRatesQueryCommand());
    VatRates rates{};
    for (std::uint16_t& rate : rates) {
        const ReadResult line = printer().read(0);
        if (!line.ok)
            break;
        if (const std::string number = keepDigitsAndMinus(line.data); isDigits(number))
            rate = static_cast<std::uint16_t>(std::min(stringToInt(number), kHighestVatRate));
    }
    return rates;
}

void Fiscal3100::writeVatRates(const VatRates& rates)
{
    printer().write(vatRatesSetCommand(rates));
}

void Fiscal3100::setTestMode(bool on)
{
    printer().write(on ? kEscPlusT1 : kEscPlusT0);
    printer().read(1);  // Or the next command would take the acknowledgement for its answer.
}

bool Fiscal3100::isTestMode()
{
    try {
        printer().write(terminated(kEscBang + 'T'));
    } catch (const FmException&) {
        return false;
    }
    return printer().readResponse(false).data == "1";
}

}  // namespace nolta::qm3100::dal
