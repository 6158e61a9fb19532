#include "devices/link/printer_chdu.h"

#include <array>
#include <chrono>
#include <utility>

#include "foundation/errors.h"
#include "foundation/escape_codes.h"
#include "foundation/log.h"
#include "platform/clock.h"

namespace nolta::qm3100::dal {

namespace {

using namespace std::chrono_literals;
using CHDU::kChduErrorER;
using CHDU::kChduErrorET;
using CHDU::Packet;
using CHDU::Response;

constexpr std::string_view kReadGoAhead{"\x06\x00\x00", 3};
constexpr std::size_t kVaultChunkSize = 16384;
constexpr int kReplyAttempts = 5;

// Pauses that the CHDU3100 needs.
constexpr auto kPauseAfterClose = 250ms;
constexpr auto kPauseBetweenSteps = 20ms;

// How long it is waited for.
constexpr auto kVaultReadWait = 10s;
constexpr auto kFinalReplyWait = 15s;
constexpr auto kQuietTime = 100ms;

}  // namespace

IPrinter::PrinterChdu::PrinterChdu(IPrinter& printer)
    : printer_(printer),
      vault_(kVaultChunkSize, {.writeCallback = [this](std::string_view bytes) { vaultWrite(bytes); },
                               .readCallback = [this](std::size_t count) { return vaultRead(count); },
                               .drainCallback = [this] { printer_.stream().discardInput(kQuietTime); }})
{}

Response IPrinter::PrinterChdu::exchange(const Packet& packet, int retries)
{
    const bool needsVault = printerModel() == PrinterModel::Px2100 && packet.isVaultCommand();
    for (bool wasSent = false;; --retries) {
        if (hasFallenSilent())
            return kChduErrorET;
        if (needsVault && !vault_.isReady() && !openVault()) {
            printer_.writeByte(kNak);
            if (retries <= 1)  // A key exchange is slow, and gets one try less than a command.
                return kChduErrorET;
            continue;
        }
        Response reply = exchangeOnce(packet);
        reply.setRepeated(std::exchange(wasSent, true));
        if (!reply.isRetryable() || retries <= 0)
            return reply;
    }
}

bool IPrinter::PrinterChdu::openVault()
{
    vault_.close();  // The device may still hold a channel of an earlier connection.
    platform::sleepFor(kPauseAfterClose);
    if (!vault_.open())
        return false;
    request(CHDU::RequestBuilder(printer_.initSequence()).write().command("BT").build(), 0);
    return true;
}

Response IPrinter::PrinterChdu::exchangeOnce(const Packet& packet)
{
    printer_.stream().discardInput();  // What came too late for an earlier request is no answer to this one.
    printer_.write(packet.header());
    Response reply = readResponse();
    if (reply.isAck())
        reply = packet.isRead() ? receiveData(packet, reply) : sendPayload(packet);

    if (reply.isRefusedWith(CHDU::kStatusTimeout))
        printer_.writeByte(kNak);
    if (hasVault())
        platform::sleepFor(kPauseBetweenSteps);
    return reply;
}

Response IPrinter::PrinterChdu::readResponse()
{
    std::array<char, Response::kCodeSize> code{};
    for (int attempt = 0; attempt < kReplyAttempts; ++attempt) {
        if (printer_.read(code) > 0)
            return Response(code);
    }
    return fallSilent();
}

Response IPrinter::PrinterChdu::fallSilent()
{
    noteSilence();
    return kChduErrorET;
}

Response IPrinter::PrinterChdu::receiveData(const Packet& packet, Response acceptance)
{
    printer_.write(kReadGoAhead);
    if (hasVault() && packet.isVaultCommand()) {
        auto data = vault_.receive();
        if (!data)
            return vault_.state() == CHDU::kVaultBadCrc ? kChduErrorER : kChduErrorET;
        acceptance.setData(std::move(*data), false);
        return acceptance;
    }

    const std::size_t length = acceptance.status();
    if (length == 0)
        return acceptance;
    auto [block, whole] = printer_.read(length);
    if (!whole)
        return fallSilent();
    acceptance.setData(std::move(block), true);
    if (acceptance.crcOk())
        return acceptance;
    printer_.writeByte(kNak);
    return kChduErrorER;
}

Response IPrinter::PrinterChdu::sendPayload(const Packet& packet)
{
    if (!hasVault()) {
        printer_.write(packet.payloadWithCrc());
        return readResponse();
    }

    platform::sleepFor(kPauseBetweenSteps);
    if (!packet.isVaultCommand())
        printer_.write(packet.payloadWithCrc());
    else if (!vault_.isReady() || !vault_.send(packet.payload()))
        return kChduErrorET;
    const std::string code = printer_.readBytesIfAvailable(Response::kCodeSize, kFinalReplyWait);
    return code.empty() ? fallSilent() : Response({code[0], code[1], code[2]});
}

void IPrinter::PrinterChdu::vaultWrite(std::string_view bytes)
{
    if (hasFallenSilent())
        return;
    try {
        printer_.write(bytes);
    } catch (const FmException& error) {
        logError(error);  // The vault learns of it from the answer that does not come.
    }
}

std::string IPrinter::PrinterChdu::vaultRead(std::size_t count)
{
    if (hasFallenSilent())
        return "";
    if (printer_.stream().waitForInput(1, kVaultReadWait))
        return printer_.readBytes(count);
    noteSilence();
    return "";
}

}  // namespace nolta::qm3100::dal
