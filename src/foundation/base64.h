#pragma once

#include <string>
#include <string_view>

namespace nolta {

/// Padded, without line breaks.
std::string base64Encode(std::string_view bytes);

/// Decodes up to the first character outside the alphabet, be it '=', a blank or a line break.
std::string base64Decode(std::string_view text);

/// A quick test of length and alphabet. Where the '=' stand is not checked.
bool isBase64(std::string_view text);

}  // namespace nolta
