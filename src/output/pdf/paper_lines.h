#pragma once

#include <string>
#include <string_view>
#include <vector>

// What a receipt printer makes of the bytes that it is sent. Lengths are in its dots, eight to the millimetre.

namespace nolta::qm3100::dal {

struct PaperFont {
    bool small = false;  ///< Font B.
    bool bold = false;
    bool underlined = false;
    int widthFactor = 1;
    int heightFactor = 1;

    int characterWidth() const { return (small ? 9 : 12) * widthFactor; }
    int characterHeight() const { return (small ? 17 : 24) * heightFactor; }
    bool operator==(const PaperFont&) const = default;
};

struct PaperSpan {
    std::string text;  ///< In code page 852.
    PaperFont font{};

    int width() const { return static_cast<int>(text.size()) * font.characterWidth(); }
    bool operator==(const PaperSpan&) const = default;
};

enum class Alignment { Left, Centre, Right };

struct PaperLine {
    std::vector<PaperSpan> spans;
    Alignment alignment = Alignment::Left;
    bool isRule = false;  ///< A rule has no spans.

    int width() const;
    /// That of the tallest character; an empty line is as high as font A.
    int height() const;
};

/// Follows the font, alignment and feed commands, drops all others with their data, breaks lines at `paperWidth`,
/// and makes a rule of each `kCareMessageMarker` with the dashes around it.
std::vector<PaperLine> readPaperLines(std::string_view printerText, int paperWidth);

}  // namespace nolta::qm3100::dal
