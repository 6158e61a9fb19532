/*
 * Draws a receipt as a PDF in memory. linesOf turns the header, the printer text and the codes
 * into lines, paginate cuts these into pages, and PdfPaper draws them from the top down with Qt.
 * Page heights are settled before anything is drawn, so paginate and print must count each line
 * alike, and the QR code's space is added to the last page beforehand. The pages only view the
 * lines, which stay in one vector.
 */
#include "output/pdf/receipt_pdf.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "devices/qr/qr_symbol.h"
#include "foundation/escape_codes.h"
#include "foundation/text.h"
#include "output/pdf/paper_lines.h"

namespace nolta::qm3100::dal {
namespace {

// Lengths are in printer dots.
constexpr int kDotsPerInch = 203;
constexpr int kPrintHeadWidth = 576;
constexpr int kMargin = 32;
constexpr int kLineGap = 4;
constexpr int kRuleThickness = 2;
constexpr int kQrModuleSize = 7;
constexpr int kQrQuietZone = 4 * kQrModuleSize;

/// Half a metre. Viewers refuse pages of more than five, and crawl well before that.
constexpr int kLongestPage = 4000;

constexpr int kQrPixelsPerModule = 3;

/// Glyphs are scaled down from this size to their cells, where the rounding of their metrics no longer shows.
constexpr int kGlyphPixelSize = 240;

// The height counts the line gaps and, on the last page, the QR code, but not the margins.
struct Page {
    std::span<const PaperLine> lines;
    int height = 0;
};

// The codes add lines even to an empty receipt, so printReceipt has a last page to extend.
std::vector<PaperLine> linesOf(const PdfReceipt& receipt)
{
    const int paperWidth = std::max(kPrintHeadWidth, receipt.lineWidth * PaperFont().characterWidth());
    const std::string codes = fmt::format("\n{}UID: {}\nOKP: {}\n", kEscFont1, receipt.uid, receipt.okp);

    // Each is read by itself, so that a font or a command left open by one does not reach into the next.
    std::vector<PaperLine> lines;
    for (const std::string& text : {utf8ToCp852(receipt.header), receipt.printerText, codes})
        std::ranges::move(readPaperLines(text, paperWidth), std::back_inserter(lines));
    return lines;
}

// Starts from the layout width, so that short lines don't narrow the strip: 40 characters give 480
// dots, and a line of 45 in font A widens that to 540.
int contentWidth(std::span<const PaperLine> lines, int lineWidth)
{
    int width = lineWidth * PaperFont().characterWidth();
    for (const PaperLine& line : lines)
        width = std::max(width, line.width());
    return width;
}

std::vector<Page> paginate(std::span<const PaperLine> lines)
{
    std::vector<Page> pages;
    while (!lines.empty()) {
        std::size_t count = 0;
        int height = 0;
        // The line that passes the limit still joins the page, so each page gets at least one line
        // and the outer loop ends. A line of font A takes 28 dots, so such a page closes after 143
        // lines at 4004.
        while (count < lines.size() && height < kLongestPage)
            height += lines[count++].height() + kLineGap;
        pages.push_back({lines.first(count), height});
        lines = lines.subspan(count);
    }
    return pages;
}

QImage qrImage(std::string_view text)
{
    return QImage::fromData(QByteArray::fromStdString(qrToBmp(QrSymbol(text), kQrPixelsPerModule)), "BMP");
}

int qrSide(const QImage& image)
{
    // A bitmap of 87 pixels has 29 modules and prints 203 dots wide.
    return image.width() / kQrPixelsPerModule * kQrModuleSize;
}

// The pixel size is the same for every font. The small font and the size factors take effect only
// when draw scales the glyphs to their cell.
QFont glyphsOf(const PaperFont& font)
{
    QFont glyphs("DejaVu Sans Mono");
    glyphs.setStyleHint(QFont::Monospace);
    glyphs.setHintingPreference(QFont::PreferNoHinting);
    glyphs.setPixelSize(kGlyphPixelSize);
    glyphs.setBold(font.bold);
    glyphs.setUnderline(font.underlined);
    return glyphs;
}

/// Prints on pages of one width, from the top down.
class PdfPaper {
public:
    PdfPaper(QIODevice& file, const std::string& title, int width) : writer_(&file), width_(width)
    {
        writer_.setTitle(QString::fromStdString(title));
        writer_.setCreator("RK3100");
        writer_.setResolution(kDotsPerInch);
    }

    void startPage(int height)
    {
        const QSizeF inches = QSizeF(width_ + 2 * kMargin, height + 2 * kMargin) / kDotsPerInch;
        // An exact match keeps Qt from snapping to a standard paper size of nearly the same
        // measures.
        const QPageSize size(inches, QPageSize::Inch, {}, QPageSize::ExactMatch);
        // The layout applies to the page begun next, so it has to precede begin and newPage. It
        // has no margins, so the origin is the page's corner and kMargin is added by hand.
        writer_.setPageLayout({size, QPageLayout::Portrait, QMarginsF()});
        if (!(painter_.isActive() ? writer_.newPage() : painter_.begin(&writer_)))
            throw std::runtime_error("The PDF could not be written");
        painter_.setRenderHint(QPainter::LosslessImageRendering);
        top_ = kMargin;
    }

    void print(const PaperLine& line)
    {
        if (line.isRule)
            painter_.fillRect(kMargin, top_ + line.height() / 2, width_, kRuleThickness, Qt::black);
        int left = leftEdge(line.width(), line.alignment);
        for (const PaperSpan& span : line.spans) {
            draw(span, left, top_ + line.height());
            left += span.width();
        }
        // Must advance by what paginate counts, or the lines would run past the end of the page.
        top_ += line.height() + kLineGap;
    }

    // Leaves top_ where it is, so nothing can be printed below the code on the same page.
    void printQrCode(const QImage& image)
    {
        const int side = qrSide(image);
        painter_.drawImage(QRect(leftEdge(side, Alignment::Centre), top_ + kQrQuietZone, side, side), image);
    }

private:
    int leftEdge(int width, Alignment alignment) const
    {
        if (alignment == Alignment::Left)
            return kMargin;
        // On a width of 480, a line of 240 starts at 152 when centred and at 272 when set to the
        // right.
        return kMargin + (width_ - width) / (alignment == Alignment::Centre ? 2 : 1);
    }

    /// Every character fills the printer's cell, so that columns line up as on paper.
    void draw(const PaperSpan& span, int left, int bottom)
    {
        const QFont glyphs = glyphsOf(span.font);
        const QFontMetricsF metrics(glyphs, &writer_);
        const std::string text = convertText(span.text, platform::CodePage::Cp852, platform::CodePage::Utf8);
        painter_.setFont(glyphs);
        // The origin moves to the span's lower left corner, then the axes are scaled: with an
        // advance of 144, font A's 12 dots make a factor of 1/12.
        painter_.setTransform(QTransform::fromTranslate(left, bottom)
                                  .scale(span.font.characterWidth() / metrics.horizontalAdvance('0'),
                                         span.font.characterHeight() / metrics.height()));
        painter_.drawText(QPointF(0, -metrics.descent()), QString::fromStdString(text));
        // Rules and the QR code are placed in unscaled dots.
        painter_.resetTransform();
    }

    QPdfWriter writer_;
    // Declared after the writer and so destroyed before it, while the writer still exists.
    QPainter painter_;  // Its end completes the file.
    int width_;
    int top_ = 0;
};

void printReceipt(const PdfReceipt& receipt, QIODevice& file)
{
    const std::vector<PaperLine> lines = linesOf(receipt);
    const auto qrCode = receipt.withQrCode ? std::optional(qrImage(receipt.uid)) : std::nullopt;
    std::vector<Page> pages = paginate(lines);
    if (qrCode)
        pages.back().height += kQrQuietZone + qrSide(*qrCode);

    PdfPaper paper(file, "Doklad " + receipt.documentNumber, contentWidth(lines, receipt.lineWidth));
    for (const Page& page : pages) {
        paper.startPage(page.height);
        for (const PaperLine& line : page.lines)
            paper.print(line);
    }
    if (qrCode)
        paper.printQrCode(*qrCode);
}

}  // namespace

std::string renderReceiptPdf(const PdfReceipt& receipt)
{
    // Qt would abort the program at the first font.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        throw std::runtime_error("No fonts are set up for the PDF");

    QBuffer file;
    file.open(QIODevice::WriteOnly);
    // The PdfPaper is gone when this returns, and its painter with it, so the buffer then holds
    // the finished file.
    printReceipt(receipt, file);
    return file.data().toStdString();
}

}  // namespace nolta::qm3100::dal
