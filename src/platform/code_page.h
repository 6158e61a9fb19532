#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nolta {
namespace platform {

enum class CodePage {
    Cp852 = 852,    ///< The printer's.
    Cp1250 = 1250,  ///< The logic's, the jobs' and the files'. Also called ANSI.
    Utf8 = 65001,   ///< The eKasa server's, and the operating system's.
};

/// Converts character by character, so columns stay where they are. NUL and control bytes are kept.
/// An invalid byte, and a character that `to` lacks, becomes '?'.
std::string convertText(std::string_view text, CodePage from, CodePage to);

/// Whether the text is well-formed UTF-8. ASCII is.
bool isUtf8(std::string_view text);

/// False when the system has no converter for that code page: only ASCII then survives a conversion.
bool canConvert(CodePage codePage);

}  // namespace platform

inline namespace literals {

/// The sources are UTF-8; `"Tlačiareň"_cp1250` is that text as the logic holds it.
inline std::string operator""_cp1250(const char* text, std::size_t size)
{
    return platform::convertText({text, size}, platform::CodePage::Utf8, platform::CodePage::Cp1250);
}

}  // namespace literals
}  // namespace nolta
