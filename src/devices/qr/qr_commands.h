#pragma once

#include <string>
#include <string_view>

namespace nolta::qm3100::dal {

/// Turns a text into the bytes that make a printer print it as a QR code.
using QrBuilder = std::string (*)(std::string_view text);

/// The builder for the family "epson" or "star", in any letter case; null for any other family.
/// With `image` the code is drawn here and sent as a picture, for printers without QR commands of their own.
QrBuilder selectQrBuilder(std::string_view family, bool image);

std::string epsonQrCommands(std::string_view text);
std::string starQrCommands(std::string_view text);

/// Throws `std::length_error` for a text that no QR version can hold.
std::string qrRasterImage(std::string_view text);

}  // namespace nolta::qm3100::dal
