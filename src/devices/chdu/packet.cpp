/*
 * Lays out requests as bytes, cuts long ones into chunks and works out what an accepted one does
 * to the offline count. RequestBuilder fills a private packet and build hands out a copy, so one
 * builder can give several packets. split builds its chunks the same way, then sets the two fields
 * that the builder does not take over from the original. header and payloadWithCrc must agree on
 * the length that is announced.
 */
#include "devices/chdu/packet.h"

#include <algorithm>

#include "devices/chdu/checksum.h"
#include "foundation/bytes.h"
#include "foundation/escape_codes.h"
#include "platform/calendar.h"

namespace nolta::CHDU {

namespace {

// Packs the last two decimal digits into one byte, tens in the upper half: 26 becomes 0x26.
char bcd(int number)
{
    return static_cast<char>((number / 10 % 10) << 4 | number % 10);
}

std::string timeStamp(const std::tm& time)
{
    // tm counts years from 1900 and months from 0, hence the two corrections. 7 March 2024,
    // 14:05:09 gives the bytes 20 24 03 07 14 05 09 in hexadecimal.
    const int year = time.tm_year + 1900;
    return {bcd(year / 100),   bcd(year % 100),  bcd(time.tm_mon + 1), bcd(time.tm_mday),
            bcd(time.tm_hour), bcd(time.tm_min), bcd(time.tm_sec)};
}

std::string withCrc(const std::string& bytes)
{
    return bytes + uint16ToBytesBE(crc16(bytes));
}

}  // namespace

std::string Packet::header() const
{
    // The CHDU wants the checksum counted even for a vault command, which sends none.
    const std::size_t length = payload_.empty() ? 0 : payload_.size() + kCrc16Size;
    // Five bytes of start and command, seven of time, four of argument, four of length and two of
    // checksum make 22. A payload of 100 bytes is announced as 102.
    return withCrc(std::string{kEsc, '#', access_, firstLetter_, secondLetter_} + timeStamp(date_) +
                   uint32ToBytesBE(argument_) + uint32ToBytesBE(static_cast<std::uint32_t>(length)));
}

std::string Packet::payloadWithCrc() const
{
    return payload_.empty() || isVaultCommand() ? payload_ : withCrc(payload_);
}

bool Packet::isVaultCommand() const
{
    // Decided by the first letter alone: "UC", "XN" and "BT" go through the vault, "IA" and "IF"
    // do not.
    return firstLetter_ == 'X' || firstLetter_ == 'B' || firstLetter_ == 'U';
}

// Chunks keep the order of the payload, and the last may be shorter. chunkSize must be above 0, or
// a payload that is not empty would keep the loop running for ever.
std::vector<Packet> Packet::split(std::size_t chunkSize) const
{
    if (payload_.size() <= chunkSize)
        return {*this};

    std::vector<Packet> chunks;
    for (std::size_t offset = 0; offset < payload_.size(); offset += chunkSize) {
        // The argument is left out: the CHDU gets 0 in every chunk, the first one included.
        Packet chunk = RequestBuilder(std::string_view(payload_).substr(offset, chunkSize))
                           .firstLetter(firstLetter_)
                           .secondLetter(secondLetter_)
                           .date(date_)
                           .build();
        // A new packet starts as a read, so without this line the chunks of a write would go out
        // as reads.
        chunk.access_ = access_;
        // Marks a single chunk of the whole request, so that countDocument counts a document in
        // three chunks once. Splitting a later chunk again does not bring the mark back.
        chunk.firstChunk_ = firstChunk_ && offset == 0;
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

void Packet::countDocument(int& offlineCount) const
{
    if (!firstChunk_ || isRead() || firstLetter_ != 'X')
        return;
    if (secondLetter_ == 'N')
        offlineCount = std::max(offlineCount, 0) + 1;
    else if (secondLetter_ == 'W' && offlineCount > 0)
        --offlineCount;
}

RequestBuilder::RequestBuilder(std::string_view payload)
{
    packet_.payload_ = payload;
    // Taken when the builder is made, not when the packet is built or sent; date replaces it.
    packet_.date_ = platform::localNow();
}

RequestBuilder& RequestBuilder::read()
{
    packet_.access_ = 'R';
    return *this;
}

RequestBuilder& RequestBuilder::write()
{
    packet_.access_ = 'W';
    return *this;
}

RequestBuilder& RequestBuilder::command(std::string_view letters)
{
    // at throws std::out_of_range for fewer than two letters; letters after the second are
    // ignored.
    return firstLetter(letters.at(0)).secondLetter(letters.at(1));
}

RequestBuilder& RequestBuilder::firstLetter(char letter)
{
    packet_.firstLetter_ = letter;
    return *this;
}

RequestBuilder& RequestBuilder::secondLetter(char letter)
{
    packet_.secondLetter_ = letter;
    return *this;
}

RequestBuilder& RequestBuilder::argument(std::uint32_t value)
{
    packet_.argument_ = value;
    return *this;
}

RequestBuilder& RequestBuilder::date(const std::tm& localTime)
{
    packet_.date_ = localTime;
    return *this;
}

}  // namespace nolta::CHDU
