/*
 * Lays out one receipt item as printer text: the name on a line of its own, then the optional
 * fields, then quantity, unit, unit price and total. A field opens with a caret and a letter and
 * closes with ^k.
 */
#include <fmt/format.h>

#include "ekasa/model/receipt_item.h"
#include "foundation/escape_codes.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "settings/configuration.h"

namespace nolta::EKasa {
namespace {

std::string emphasised(const std::string& text)
{
    // In test mode the text goes out without the emphasis codes.
    if (configurationLocator().printer.test)
        return text;
    return kEscEmphasisOn + text + kEscEmphasisOff;
}

}  // namespace

std::string ReceiptItem::printLine(int unitPriceDecimals, int quantityDecimals) const
{
    const auto fieldEnd = configurationLocator().fixedFormatting ? "^k" : "^k\r\n";

    std::string line = emphasised("^D" + utf8ToCp1250(name_) + "^k ") + "\r\n";
    if (!referenceReceiptId_.empty())
        line += "^R" + utf8ToCp1250(referenceReceiptId_) + "^k";
    if (!sellerId_.empty())
        line += fmt::format("^S{}{}{}", static_cast<int>(sellerIdType_), sellerId_, fieldEnd);
    if (!voucherNumber_.empty())
        line += "^V" + utf8ToCp1250(voucherNumber_) + fieldEnd;
    // Each inner {} takes the argument after its value, so 1.5 with three decimals gives 1.500,
    // filled to nine characters.
    line += fmt::format("^Q{:9.{}f}^k ^M{}^k x ^J{:9.{}f}^k ", quantity_, quantityDecimals,
                        padRight(utf8ToCp1250(mText_), 5), unitPrice_, unitPriceDecimals);
    // No line end follows; that is left to the caller.
    return line + emphasised(fmt::format("\033{}{:8.2f}", vatCode_, roundToCents(price())));
}

}  // namespace nolta::EKasa
