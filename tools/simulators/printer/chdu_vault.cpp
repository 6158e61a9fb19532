#include "simulators/printer/chdu_vault.h"

#include <algorithm>

#include "simulators/printer/device_turn.h"
#include "simulators/printer/wire.h"

namespace sim {
namespace {

constexpr std::size_t kBlockSize = CbcChain::kBlockSize;
constexpr std::size_t kSecretSize = CbcChain::kKeySize + kBlockSize;
constexpr std::size_t kEncryptedSecretSize = 256;
constexpr std::size_t kChunkLimit = 16384;
constexpr std::size_t kNumberSize = 4;

constexpr char kAccepted[] = "A";

enum class VaultError { BadChecksum = 112, BadLength = 120, NotOpen = 130, BadKey = 140, Refused = 150 };

void sendError(DeviceTurn& turn, VaultError error)
{
    turn.send('E' + wire::littleEndian32(static_cast<std::uint32_t>(error)));
}

[[noreturn]] void refuse(DeviceTurn& turn, VaultError error)
{
    sendError(turn, error);
    throw DeviceLine::Abandoned{};
}

[[noreturn]] void refuse(DeviceTurn& turn, VaultError error, std::string violation)
{
    turn.complain(std::move(violation));
    refuse(turn, error);
}

void refuseOnDemand(DeviceTurn& turn)
{
    if (turn.fault(PrinterFault::Refuse))
        refuse(turn, VaultError::Refused);
}

void awaitAcceptance(DeviceTurn& turn)
{
    const char answer = turn.nextByte();
    if (answer == 'E')
        turn.receive(1 + kNumberSize);
    if (answer != 'A')
        turn.abandon("the host did not accept");
    turn.receive(1);
}

std::size_t receiveLength(DeviceTurn& turn, std::size_t limit)
{
    // A length counts whole blocks, which tells it from the NAK or ESC of a host that has given up.
    if (static_cast<unsigned char>(turn.nextByte()) % kBlockSize != 0)
        turn.abandon("no length of whole blocks");
    const std::size_t length = wire::fromLittleEndian(turn.receive(kNumberSize));
    if (length == 0 || length > limit)
        refuse(turn, VaultError::BadLength, "a length out of range");
    return length;
}

bool isDamaged(const DeviceTurn& turn, bool firstChunk, bool lastChunk)
{
    return (firstChunk && turn.fault(PrinterFault::Corrupt, PrinterFault::BeforeActing)) ||
           (lastChunk && turn.fault(PrinterFault::Corrupt, PrinterFault::AfterActing));
}

void addPadding(std::string& data)
{
    const std::size_t size = kBlockSize - data.size() % kBlockSize;
    data.append(size, static_cast<char>(size));
}

void removePadding(DeviceTurn& turn, std::string& data)
{
    const std::size_t size = static_cast<unsigned char>(data.back());
    if (size == 0 || size > kBlockSize || !data.ends_with(std::string(size, data.back())))
        turn.abandon("bad padding");
    data.resize(data.size() - size);
}

std::string unknownSecret()
{
    return CbcChain::randomBlock() + CbcChain::randomBlock() + CbcChain::randomBlock();
}

}  // namespace

ChduVault::Session::Session(std::string_view secret)
    : encrypt(CbcChain::Encrypt, secret), decrypt(CbcChain::Decrypt, secret)
{}

ChduVault::ChduVault() : key_(ChduKey::shared()), session_(unknownSecret()) {}

void ChduVault::close()
{
    open_ = false;
    // A download has no way to refuse. A host that missed the close learns of it by data that it cannot decrypt.
    session_ = Session(unknownSecret());
}

void ChduVault::serveOpen(DeviceTurn& turn)
{
    close();
    if (turn.fault(PrinterFault::Refuse, PrinterFault::BeforeActing))
        refuse(turn, VaultError::Refused);
    turn.send(kAccepted + key_.publicBlock());

    const auto secret = key_.decrypt(turn.receive(kEncryptedSecretSize));
    if (!secret || secret->size() != kSecretSize)
        refuse(turn, VaultError::BadKey, "no session key");
    Session session(*secret);

    std::string challenge = CbcChain::randomBlock();
    turn.send(session.encrypt(challenge));
    std::reverse(challenge.begin(), challenge.begin() + kBlockSize / 2);
    if (session.decrypt(turn.receive(kBlockSize)) != challenge || turn.fault(PrinterFault::Corrupt))
        refuse(turn, VaultError::BadKey, "a wrong answer to the challenge");
    refuseOnDemand(turn);

    session_ = std::move(session);
    open_ = true;
    turn.sendOutcome(kAccepted);
}

void ChduVault::serveStatus(DeviceTurn& turn) const
{
    refuseOnDemand(turn);
    const std::string text = open_ ? "vault_sc_status=ready\n" : "vault_sc_status=closed\n";
    turn.answer(kAccepted + wire::littleEndian32(text.size()) + text);
}

void ChduVault::serveSign(DeviceTurn& turn, std::string_view block) const
{
    refuseOnDemand(turn);
    const auto signature = key_.signBlock(block);
    if (!signature)
        refuse(turn, VaultError::BadKey, "a block that cannot be signed");
    turn.answer(kAccepted + *signature);
}

std::string ChduVault::receiveData(DeviceTurn& turn)
{
    const std::size_t total = receiveLength(turn, 2 * kChunkLimit);
    if (!open_)
        refuse(turn, VaultError::NotOpen, "the vault is closed");
    turn.send(kAccepted);

    // The host sends every chunk, also after one was refused.
    std::string data;
    for (std::size_t left = total; left > 0;) {
        const std::size_t size = receiveLength(turn, std::min(left, kChunkLimit));
        data += receiveChunk(turn, size, isDamaged(turn, left == total, left == size)).value_or("");
        left -= size;
    }
    if (data.size() != total)
        turn.abandon("a chunk with a bad checksum");
    removePadding(turn, data);
    return data;
}

std::optional<std::string> ChduVault::receiveChunk(DeviceTurn& turn, std::size_t size, bool damaged)
{
    turn.send(kAccepted);
    const std::string message = turn.receive(size + kNumberSize);
    std::string chunk = session_.decrypt(message.substr(0, size));
    if (damaged || wire::crc32(chunk) != wire::fromLittleEndian(message.substr(size))) {
        sendError(turn, VaultError::BadChecksum);
        return std::nullopt;
    }
    turn.send(kAccepted);
    awaitAcceptance(turn);
    return chunk;
}

void ChduVault::sendData(DeviceTurn& turn, std::string data)
{
    if (!open_)
        turn.complain("the vault is closed");
    addPadding(data);
    turn.send(wire::littleEndian32(data.size()));
    awaitAcceptance(turn);

    for (std::size_t offset = 0; offset < data.size(); offset += kChunkLimit) {
        const std::string chunk = data.substr(offset, kChunkLimit);
        const bool last = offset + chunk.size() == data.size();
        turn.send(wire::littleEndian32(chunk.size()));
        awaitAcceptance(turn);

        std::string message = session_.encrypt(chunk) + wire::littleEndian32(wire::crc32(chunk));
        if (isDamaged(turn, offset == 0, last))
            message.front() ^= 1;
        if (last)
            turn.sendOutcome(message);
        else
            turn.send(message);
        awaitAcceptance(turn);
        turn.send(kAccepted);
    }
}

}  // namespace sim
