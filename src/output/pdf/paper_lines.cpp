/*
 * Turns a printer's byte stream into lines of styled text in a single pass. PaperReader takes
 * bytes off the front, trying first for a rule and otherwise reading one character or one command.
 * Commands set a font and an alignment that later characters pick up, and a line collects spans
 * until a newline, a feed, a rule or the paper's edge ends it. A command's data must be consumed
 * to its exact length, or its remaining bytes would be read as text.
 */
#include "output/pdf/paper_lines.h"

#include <algorithm>
#include <utility>

#include "foundation/constants.h"
#include "foundation/escape_codes.h"
#include "foundation/text.h"

namespace nolta::qm3100::dal {
namespace {

constexpr char kFs = '\x1C';
constexpr char kGs = '\x1D';
constexpr int kTabColumns = 8;

constexpr bool bit(int value, int number)
{
    return (value >> number & 1) != 0;
}

class PaperReader {
public:
    PaperReader(std::string_view text, int paperWidth) : rest_(text), paperWidth_(paperWidth) {}

    std::vector<PaperLine> read() &&
    {
        while (!rest_.empty()) {
            if (!readRule())
                readCharacter(static_cast<char>(takeByte()));
        }
        // The last line may lack its newline. A text that does end in one leaves nothing here, so
        // it gains no empty line.
        if (!line_.spans.empty() || line_.isRule)
            endLine();
        return std::move(lines_);
    }

private:
    bool readRule()
    {
        // The marker begins and ends with dashes of its own.
        constexpr std::string_view kCore = kCareMessageMarker.substr(1, kCareMessageMarker.size() - 3);
        // If nothing but dashes is left, the search gives npos, and substr would throw for a start
        // beyond the end.
        const std::size_t dashes = std::min(rest_.find_first_not_of('-'), rest_.size());
        if (!rest_.substr(dashes).starts_with(kCore))
            return false;

        skip(dashes + kCore.size());
        skip(rest_.find_first_not_of('-'));
        // Text before the marker becomes a line of its own. The new rule then stays pending, so a
        // newline right after it ends it without adding an empty line.
        if (!line_.spans.empty() || line_.isRule)
            endLine();
        line_.isRule = true;
        return true;
    }

    void readCharacter(char c)
    {
        if (c == kEsc)
            readEscCommand(static_cast<char>(takeByte()));
        else if (c == kGs)
            readGsCommand(static_cast<char>(takeByte()));
        else if (c == kFs)
            skipFsParameters(static_cast<char>(takeByte()));
        else if (c == '\n')
            endLine();
        else if (c == '\t')
            tabulate();
        else if (!isControlByte(c))
            put(c);
    }

    void readEscCommand(char letter)
    {
        switch (letter) {
        case '!':
            return selectPrintMode(takeByte());
        case 'E':
        case 'G':
            font_.bold = bit(takeByte(), 0);
            return;
        case 'M':
            font_.small = bit(takeByte(), 0);
            return;
        case '-':
            font_.underlined = takeChoice() != 0;
            return;
        case 'a':
            // takeChoice gives 0, 1 or 2, in the order of Alignment's values.
            alignment_ = static_cast<Alignment>(takeChoice());
            return;
        case '@':
            font_ = {};
            alignment_ = Alignment::Left;
            return;
        case 'd':
            return feed(takeByte());
        default:
            return skipEscParameters(letter);
        }
    }

    void skipEscParameters(char letter)
    {
        if (letter == '*') {
            // The mode byte sets the size of a column: mode 33 with a count of 200 drops 600
            // bytes, mode 0 only 200.
            const std::size_t bytesPerColumn = takeByte() > 1 ? 3 : 1;
            skip(bytesPerColumn * takeWord());
        } else if (letter == kGs) {
            skipStarCommand();
        } else if (isOneOf(letter, "p\a")) {
            skip(3);
        } else if (isOneOf(letter, "$\\c")) {
            skip(2);
        } else if (isOneOf(letter, " %3=?JKRTUVertu{")) {
            skip(1);
        }
    }

    /// What follows ESC GS. Those that begin with 'y' make a QR code.
    void skipStarCommand()
    {
        if (rest_.starts_with("yD")) {
            skip(4);
            skip(takeWord());
        } else {
            skip(rest_.starts_with("yS") ? 4 : 2);
        }
    }

    void readGsCommand(char letter)
    {
        switch (letter) {
        case '!':
            return selectSize(takeByte());
        case '(':
            return skipCountedFunction();
        case 'v':
            return skipRasterImage();
        case 'k':
            return skipBarcode();
        case 'V':
            return skip(takeByte() >= 'A' ? 1 : 0);
        default:
            // Unlike after ESC and FS, a letter that is not listed costs one byte of data here.
            return skip(isOneOf(letter, "$LPW\\") ? 2 : 1);
        }
    }

    /// FS p prints a logo that is stored in the printer.
    void skipFsParameters(char letter)
    {
        if (letter == '(')
            skipCountedFunction();
        else if (isOneOf(letter, "Sp"))
            skip(2);
        else if (isOneOf(letter, "!-CW"))
            skip(1);
    }

    /// A function's letter, the length of its data, and the data.
    void skipCountedFunction()
    {
        skip(1);
        skip(takeWord());
    }

    void skipRasterImage()
    {
        skip(2);
        const std::size_t bytesPerRow = takeWord();
        skip(bytesPerRow * takeWord());
    }

    /// The systems from 'A' on announce the length of their data; the older ones end it with a NUL.
    void skipBarcode()
    {
        const bool counted = takeByte() >= 'A';
        // The NUL itself stays for readCharacter. Without one, find gives npos and the whole rest
        // of the text is dropped.
        skip(counted ? takeByte() : rest_.find('\0'));
    }

    // Replaces the whole font, so a mode of 0 also ends bold and underlining. 0x38 gives bold at
    // double width and height.
    void selectPrintMode(int mode)
    {
        font_ = {.small = bit(mode, 0),
                 .bold = bit(mode, 3),
                 .underlined = bit(mode, 7),
                 .widthFactor = bit(mode, 5) ? 2 : 1,
                 .heightFactor = bit(mode, 4) ? 2 : 1};
    }

    // Each factor is stored less one: 0x10 is double width at normal height. Bold, underlining and
    // the small font stay as they are.
    void selectSize(int size)
    {
        font_.widthFactor = (size >> 4 & 7) + 1;
        font_.heightFactor = (size & 7) + 1;
    }

    void put(char c)
    {
        // The break waits for the character that no longer fits. On 576 dots, 48 characters of
        // font A fill a line, and a newline straight after them adds no empty one.
        if (line_.isRule || line_.width() + font_.characterWidth() > paperWidth_)
            endLine();
        if (line_.spans.empty())
            line_.alignment = alignment_;
        // A span is opened only for a character, so an empty list of spans means a line without
        // text.
        if (line_.spans.empty() || line_.spans.back().font != font_)
            line_.spans.push_back({"", font_});
        line_.spans.back().text += c;
    }

    void tabulate()
    {
        // Column 10 takes 6 blanks to reach 16, and column 8 takes a full 8.
        for (int blanks = kTabColumns - line_.width() / font_.characterWidth() % kTabColumns; blanks > 0; --blanks)
            put(' ');
    }

    void feed(int lines)
    {
        // The first round ends the line in progress, so a feed of 3 after some text gives that
        // line and two empty ones.
        while (lines-- > 0)
            endLine();
    }

    void endLine() { lines_.push_back(std::exchange(line_, {})); }

    // A length from the data may exceed what is left, and find may hand in npos; both just empty
    // the rest.
    void skip(std::size_t count) { rest_.remove_prefix(std::min(count, rest_.size())); }

    /// 0 beyond the end of the text.
    unsigned char takeByte()
    {
        const char byte = rest_.empty() ? '\0' : rest_.front();
        skip(1);
        return static_cast<unsigned char>(byte);
    }

    std::size_t takeWord()
    {
        // Low byte first: 0x2C 0x01 is 300. A single expression would not fix the order of the two
        // reads.
        const std::size_t low = takeByte();
        return low + std::size_t{256} * takeByte();
    }

    /// One of 0, 1 and 2, which printers also take as digits.
    int takeChoice() { return takeByte() % '0' % 3; }

    std::string_view rest_;
    int paperWidth_;
    PaperFont font_;
    Alignment alignment_ = Alignment::Left;
    PaperLine line_;
    std::vector<PaperLine> lines_;
};

}  // namespace

int PaperLine::width() const
{
    int width = 0;
    for (const PaperSpan& span : spans)
        width += span.width();
    return width;
}

int PaperLine::height() const
{
    int height = spans.empty() ? PaperFont().characterHeight() : 0;
    for (const PaperSpan& span : spans)
        height = std::max(height, span.font.characterHeight());
    return height;
}

std::vector<PaperLine> readPaperLines(std::string_view printerText, int paperWidth)
{
    return PaperReader(printerText, paperWidth).read();
}

}  // namespace nolta::qm3100::dal
