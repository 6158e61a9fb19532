#include "simulators/printer/chdu_packet.h"

#include <algorithm>

#include <fmt/format.h>

#include "simulators/printer/chdu.h"
#include "simulators/printer/chdu_vault.h"
#include "simulators/printer/device_turn.h"
#include "simulators/printer/wire.h"

namespace sim {
namespace {

using namespace std::literals;

constexpr std::size_t kChecksumSize = 2;
constexpr std::string_view kGoAhead = "\x06\0\0"sv;

struct StampField {
    std::size_t offset;
    std::string_view lowest;
    std::string_view highest;
    ChduStatus refusal;
};

constexpr StampField kStampFields[] = {
    {0, "2019", "2107", ChduStatus::BadYear}, {4, "01", "12", ChduStatus::BadMonth},
    {6, "01", "31", ChduStatus::BadDay},      {8, "00", "23", ChduStatus::BadHour},
    {10, "00", "59", ChduStatus::BadMinute},  {12, "00", "59", ChduStatus::BadSecond},
};

std::string bcdDigits(std::string_view bytes)
{
    std::string digits;
    for (const char byte : bytes)
        digits += fmt::format("{:02X}", static_cast<unsigned char>(byte));
    return digits;
}

ChduStatus checkStamp(std::string_view stamp)
{
    for (const auto& [offset, lowest, highest, refusal] : kStampFields) {
        const std::string_view value = stamp.substr(offset, lowest.size());
        if (value < lowest || value > highest || value.find_first_of("ABCDEF") != std::string_view::npos)
            return refusal;
    }
    return ChduStatus::Ok;
}

std::string checksum(std::string_view bytes)
{
    return wire::bigEndian(wire::crc16(bytes), kChecksumSize);
}

std::string reply(ChduStatus status)
{
    const char verdict = status == ChduStatus::Ok ? wire::kAck : wire::kNak;
    return verdict + wire::bigEndian(static_cast<std::uint16_t>(status), 2);
}

std::string refusal(const PrinterFault& fault)
{
    return wire::kNak + wire::bigEndian(static_cast<std::uint16_t>(fault.status), 2);
}

}  // namespace

ChduPacket::ChduPacket(std::string_view header)
    : access_(header[0]),
      request_{std::string(header.substr(1, 2)), wire::fromBigEndian(header.substr(10, 4)),
               bcdDigits(header.substr(3, 7))},
      lengthField_(wire::fromBigEndian(header.substr(14, 4))),
      checksumMatches_(header.substr(18) == checksum("\x1B#"s.append(header.substr(0, 18))))
{}

std::string ChduPacket::name() const
{
    return fmt::format("{} {}", access_, request_.command);
}

void ChduPacket::serve(DeviceTurn& turn, Chdu& chdu, ChduVault* vault) const
{
    if (const PrinterFault* fault = turn.fault(PrinterFault::Refuse)) {
        if (access_ != 'W' || fault->moment == PrinterFault::BeforeActing)
            return turn.send(refusal(*fault));
    }
    if (const ChduStatus status = check(); status != ChduStatus::Ok) {
        turn.complain(fmt::format("header refused with {:#X}", static_cast<int>(status)));
        return turn.sendOutcome(reply(status));
    }
    if (request_.command.starts_with('I'))
        vault = nullptr;
    if (access_ == 'R')
        serveRead(turn, chdu, vault);
    else
        serveWrite(turn, chdu, vault);
}

ChduStatus ChduPacket::check() const
{
    if (!checksumMatches_)
        return ChduStatus::BadChecksum;
    if (lengthField_ > Chdu::kChunkSize + kChecksumSize)
        return ChduStatus::TooLong;
    const ChduStatus status = Chdu::checkCommand(access_, request_.command);
    return status == ChduStatus::Ok ? checkStamp(request_.stamp) : status;
}

void ChduPacket::serveRead(DeviceTurn& turn, const Chdu& chdu, ChduVault* vault) const
{
    const PrinterFault* replacement = turn.fault(PrinterFault::Replace);
    const auto data = replacement ? replacement->reply : chdu.read(request_, turn.condition());
    if (!data)
        return turn.sendOutcome(reply(ChduStatus::NoSuchRecord));

    // The vault announces its own total, so there the length may overflow.
    turn.send(wire::kAck + wire::bigEndian(std::min<std::size_t>(data->size() + kChecksumSize, 0xFFFF), 2));
    if (turn.nextByte() != wire::kAck || turn.receive(kGoAhead.size()) != kGoAhead)
        turn.abandon("no go-ahead");
    if (vault)
        return vault->sendData(turn, *data);

    std::string block = *data + checksum(*data);
    if (turn.fault(PrinterFault::Corrupt))
        block[block.size() / 2] ^= 1;
    turn.sendOutcome(block);
}

void ChduPacket::serveWrite(DeviceTurn& turn, Chdu& chdu, ChduVault* vault) const
{
    turn.send(reply(ChduStatus::Ok));
    const std::optional<std::string> payload = vault ? vault->receiveData(turn) : receiveInTheClear(turn);
    if (!payload)
        return turn.sendOutcome(reply(ChduStatus::BadChecksum));
    if (lengthField_ != (payload->empty() ? 0 : payload->size() + kChecksumSize)) {
        turn.complain("the header announced another length");
        return turn.sendOutcome(reply(ChduStatus::BadEncoding));
    }

    ChduRecord record = request_;
    record.data = *payload;
    std::string outcome = reply(chdu.write(std::move(record), turn.condition()));
    if (const PrinterFault* fault = turn.fault(PrinterFault::Refuse))
        outcome = refusal(*fault);
    if (const PrinterFault* fault = turn.fault(PrinterFault::Replace))
        outcome = fault->reply;
    turn.sendOutcome(outcome);
}

std::optional<std::string> ChduPacket::receiveInTheClear(DeviceTurn& turn) const
{
    // Every write is an X, B or U command, whose length field counts a checksum that is never sent.
    const std::string payload = turn.receive(lengthField_ - std::min<std::size_t>(lengthField_, kChecksumSize));
    if (turn.fault(PrinterFault::Corrupt))
        return std::nullopt;
    return payload;
}

}  // namespace sim
