/*
 * Plays a device from a script. Each real wait for input takes one reply off the front, and its
 * letter decides how the bytes are wrapped. A 'k' reply also makes the line look out for the
 * session key in what the product sends next, and later 'v' replies are encrypted with that key.
 */
#include "fuzz/support/scripted_printer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "devices/chdu/checksum.h"
#include "foundation/bytes.h"
#include "foundation/escape_codes.h"

namespace nolta::fuzz {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kModulusSize = 256;
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kBlockSize = 16;

/// It is the last block that the product decrypts before the first record, and so that record's IV.
const std::string kChallenge(kBlockSize, 'c');

/// With the exponent 1, the session key comes back as it is.
std::string keyExchange()
{
    // The modulus is the largest number that 256 bytes hold, so any smaller block raised to the
    // power 1 is left unchanged by it.
    return "A" + uint32ToBytesBE(1) + std::string(kModulusSize, '\xFF') + kChallenge + "A";
}

std::string inTheClear(const std::string& record)
{
    const auto length = static_cast<std::uint16_t>(record.size() + CHDU::kCrc16Size);
    return kAck + uint16ToBytesBE(length) + record + uint16ToBytesBE(CHDU::crc16(record));
}

}  // namespace

void ScriptedLine::send(std::string_view bytes)
{
    // Only the first 256-byte write after a 'k' is taken; writes of other sizes leave the flag
    // set. The key starts at 256 - 32 - 16 = 208 and ends at 240, before the last 16 bytes.
    if (bytes.size() == kModulusSize && std::exchange(awaitsSessionKey_, false))
        cipher_.emplace(bytes.substr(kModulusSize - kKeySize - kBlockSize, kKeySize), kChallenge);
}

std::string ScriptedLine::receive(std::chrono::milliseconds timeout)
{
    // A wait of under a second gets nothing and uses up no reply, which keeps the script in step
    // with the questions.
    const bool onlyDrains = timeout < 1s;
    if (onlyDrains || script_.size() < 2)
        return {};
    const char form = script_[1];
    // The search starts after the '@' and the letter: "@rAB@k" finds the next '@' at 4, replies
    // "AB" and leaves "@k". A reply therefore cannot contain '@'.
    const std::size_t end = std::min(script_.find('@', 2), script_.size());
    std::string reply(script_.substr(2, end - 2));
    script_.remove_prefix(end);

    switch (form) {
    case 'k':
        awaitsSessionKey_ = true;
        return keyExchange();
    case 'c':
        return inTheClear(reply);
    case 'v':
        return cipher_ ? throughVault(std::move(reply)) : "";
    default:
        return reply;
    }
}

std::string ScriptedLine::throughVault(std::string record)
{
    // A 5-byte record gets 11 bytes of the value 11, and a 16-byte one gets a whole block of 16
    // more. The CRC below covers the padded bytes before encryption.
    const std::size_t padding = kBlockSize - record.size() % kBlockSize;
    record.append(padding, static_cast<char>(padding));
    const std::string size = uint32ToBytes(static_cast<std::uint32_t>(record.size()));
    return kAck + uint16ToBytesBE(0) + size + size + cipher_->encrypt(record) + uint32ToBytes(CHDU::crc32(0, record)) +
           "A";
}

qm3100::dal::ReadResult ScriptedPrinter::read(std::size_t count)
{
    if (count > 0)
        return readCount(count, kPatience);
    std::string line;
    while (!line.ends_with('\n') && line_.waitForInput(1, kPatience))
        line += line_.take(1);
    return {line, !line.empty()};
}

}  // namespace nolta::fuzz
