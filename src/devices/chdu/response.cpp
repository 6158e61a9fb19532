/*
 * Interprets the three code bytes of a reply and checks the data that came with it. The first byte
 * tells acceptance from refusal, and the meaning of the other two depends on it. setData has to
 * come before crcOk, since it parts the received checksum from the data that crcOk sums up again.
 */
#include "devices/chdu/response.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "devices/chdu/checksum.h"
#include "foundation/bytes.h"
#include "foundation/escape_codes.h"
#include "foundation/text.h"

namespace nolta::CHDU {

namespace {

struct StatusText {
    std::uint16_t status;
    std::string_view utf8;
};

// Searched from the start by status, so the order is free. The texts are UTF-8 here and are
// converted when one is asked for.
constexpr StatusText kStatusTexts[] = {
    {0x4531, "Znak za ESC znakom je neplatny"},
    {0x4532, "1. znak za R/W nespravny"},
    {0x4533, "2. znak za R/W nespravny"},
    {0x4534, "Dlzka paketu presahuje velkost buffera"},
    {kStatusPortError, "Chyba komunikacie na porte PC-CHDU"},
    {0x4544, "hodnota dna presahuje povoleny rozsah 1..31"},
    {0x454D, "hodnota mesiacu presahuje povoleny rozsah 1..12"},
    {kStatusNoRecord, "Pozadovany zaznam neexistuje"},
    {0x454F, "Bez chyby"},
    {0x4550, "Chyba komunikacie na porte CHDU-PRN "},
    {kStatusBadCrc, "Vadne CRC16"},
    {0x4553, "Vadne kodovanie"},
    {kStatusTimeout, "Timeout pri spracovávaní správy"},
    {0x4557, "R/W chybny znak"},
    {0x4558, "Prekroceny povoleny pocet Identifikacnych udajov"},
    {0x4559, "hodnota roku presahuje povoleny rozsah 2019..2107"},
    {0x4564, "Aktualny datum je nizsi ako posledny ONLINE doklad"},
    {kStatusRecordExists, "Záznam už existuje v CHDU"},
    {0x4568, "hodnota hodiny presahuje povoleny rozsah 1..24"},
    {0x456D, "hodnota minuty presahuje povoleny rozsah 0..59"},
    {0x4573, "hodnota SEC presahuje povoleny rozsah 0..59"},
    {kStatusOtherTaxId, "Ine DIC ake uz bolo napalene predtym v CHDU"},
};

}  // namespace

bool Response::isAck() const
{
    return code_[0] == kAck;
}

std::uint16_t Response::status() const
{
    // High byte first: 'E' and 'R', 0x45 and 0x52, give 0x4552, which is kStatusBadCrc.
    return bytesToUInt16BE({&code_[1], 2});
}

std::string Response::statusText() const
{
    // An unknown status gives the end of the table, which must not be read. The text makes sense
    // only for a refusal, as an accepted read has a length in these bytes.
    const auto* entry = std::ranges::find(kStatusTexts, status(), &StatusText::status);
    return entry == std::end(kStatusTexts) ? "Neznama chyba CHDU" : utf8ToCp1250(entry->utf8);
}

bool Response::isRetryable() const
{
    // isRefusedWith also checks for a refusal, so an accepted read that announces 0x4552 bytes is
    // not taken for a checksum error.
    return isRefusedWith(kStatusBadCrc) || isRefusedWith(kStatusPortError) || isRefusedWith(kStatusTimeout);
}

void Response::setData(std::string bytes, bool withCrc)
{
    data_ = std::move(bytes);
    // Matches the checksum of empty data, which is 0, so a reply without data passes crcOk.
    crc_ = 0;
    if (withCrc && data_.size() > kCrc16Size) {
        // Five bytes leave three of data and two of checksum. One or two bytes stay data as they
        // are.
        const std::size_t length = data_.size() - kCrc16Size;
        crc_ = bytesToUInt16BE(std::string_view(data_).substr(length));
        data_.resize(length);
    }
}

bool Response::crcOk() const
{
    // Tells something only after setData with withCrc; otherwise the received checksum is taken to
    // be 0.
    return crc_ == crc16(data_);
}

}  // namespace nolta::CHDU
