#include "output/pdf/receipt_pdf.h"

#include <future>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "devices/qr/qr_commands.h"
#include "foundation/text.h"
#include "output/pdf/headless_graphics.h"
#include "output/pdf/paper_lines.h"
#include "support/pdf_reader.h"
#include "support/sandbox.h"

namespace nolta::qm3100::dal {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr char kUid[] = "O-0123456789ABCDEF0123456789ABCDEF";

/// Each line's text and a '|'; a rule is "=".
std::string plainLines(std::string_view printerText, int paperWidth = 576)
{
    std::string plain;
    for (const PaperLine& line : readPaperLines(printerText, paperWidth)) {
        for (const PaperSpan& span : line.spans)
            plain += span.text;
        plain += line.isRule ? "=|" : "|";
    }
    return plain;
}

TEST(PaperLines, CommandsLeaveNothingBehind)
{
    const std::pair<std::string, std::string> cases[] = {
        {"\ra\r\n\r\nb\0\0"s, "a||b|"},
        {"a\033p0\x14\x96"
         "b\x1DV1c\x1DVB d",
         "abcd|"},
        {"a\x1DkI\x03"
         "1\n3b\x1Dk\x04"
         "12\0c\x1Dhxd"s,
         "abcd|"},
        {"a\034p\0010b\034.c\034C1d", "abcd|"},
        {"a\tb\033d\x02"
         "c",
         "a       b||c|"},
        {"\033E\x01-----$?#@@eK?S?@@#?$------\033E0\r\n-----\r\n", "=|-----|"},
        {"a-$?#@@eK?S?@@#?$--b", "a|=|b|"},
        {"a\x1D(k\xFF\xFFxyz", "a|"},
        {"a\033", "a|"},
    };
    for (const auto& [printerText, plain] : cases)
        EXPECT_EQ(plainLines(printerText), plain) << testing::PrintToString(printerText);

    for (const QrBuilder qrCode : {epsonQrCommands, starQrCommands, qrRasterImage})
        EXPECT_EQ(replaceAll(plainLines("a" + qrCode(kUid) + "b"), "|", ""), "ab");
}

TEST(PaperLines, FontsChangeAndDecideWhereALineBreaks)
{
    const auto lines = readPaperLines("a\033E\x01g\033E0\033M1s\033!\x31H\033!\x08G\n\033a1\033!\0n"s, 576);
    EXPECT_THAT(lines.at(0).spans,
                ElementsAre(PaperSpan{"a"}, PaperSpan{"g", {.bold = true}}, PaperSpan{"s", {.small = true}},
                            PaperSpan{"H", {.small = true, .widthFactor = 2, .heightFactor = 2}},
                            PaperSpan{"G", {.bold = true}}));
    EXPECT_THAT(lines.at(1).spans, ElementsAre(PaperSpan{"n"}));
    EXPECT_EQ(lines.at(1).alignment, Alignment::Centre);

    EXPECT_EQ(plainLines("abc\nabcd\n\033M1abcd", 36), "abc|abc|d|abcd|");
}

TEST(ReceiptPdf, HoldsFiveHundredItemsAsTextAndTheUidAsAQrCode)
{
    const test::Sandbox sandbox;
    const HeadlessGraphics graphics;
    PdfReceipt receipt{"25031400007", "Ľúbezné kŕdle s.r.o.\r\n", "", kUid,
                       "AAAAAAAA-BBBBBBBB-CCCCCCCC-DDDDDDDD-EEEEEEEE"};
    for (int item = 1; item <= 500; ++item)
        receipt.printerText += utf8ToCp852(fmt::format("Žĺtok ôäňďť {}\r\n   1 ks x 0.10      0.10 EUR\r\n", item));
    receipt.printerText += "\033!\x31Suma celkom:     50.00\r\n";

    const std::string pdf = std::async(std::launch::async, renderReceiptPdf, receipt).get();

    const std::string text = test::pdfText(pdf);
    for (int item = 1; item <= 500; ++item)
        ASSERT_THAT(text, HasSubstr(fmt::format("Žĺtok ôäňďť {}\n", item)));
    for (const std::string& line :
         {"Ľúbezné kŕdle s.r.o."s, "Suma celkom: 50.00"s, "UID: "s + kUid, "OKP: " + receipt.okp})
        EXPECT_THAT(text, HasSubstr(line));
    EXPECT_EQ(test::pdfQrCode(pdf), kUid);
}

TEST(ReceiptPdf, WithoutGraphicsItFailsInsteadOfAborting)
{
    EXPECT_THROW(renderReceiptPdf({}), std::runtime_error);
}

}  // namespace
}  // namespace nolta::qm3100::dal
