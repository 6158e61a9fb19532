#pragma once

#include <string>
#include <string_view>

// A PDF file as programs other than ours read it: Poppler and ZBar.

namespace nolta::test {

/// In UTF-8, with each run of blanks as one.
std::string pdfText(std::string_view pdf);

/// The content of the QR code on the last page; empty when there is none.
std::string pdfQrCode(std::string_view pdf);

}  // namespace nolta::test
