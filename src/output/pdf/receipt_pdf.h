#pragma once

#include <string>
#include <string_view>

namespace nolta::qm3100::dal {

struct PdfReceipt {
    std::string documentNumber;
    std::string header;       ///< In UTF-8.
    std::string printerText;  ///< In code page 852, with printer commands, and without the eKasa block.
    std::string uid;
    std::string okp;
    bool withQrCode = true;  ///< Of the UID.
    int lineWidth = 40;      ///< The characters of font A that the text was laid out for.
};

/// A PDF file that looks like the paper receipt: a narrow strip as long as its text, in several pages when very long.
/// Any thread may call it. Throws `std::runtime_error` in a program that has neither windows nor a `HeadlessGraphics`.
std::string renderReceiptPdf(const PdfReceipt& receipt);

}  // namespace nolta::qm3100::dal
