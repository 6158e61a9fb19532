/*
 * Checks the QR output byte by byte: the native Epson and Star commands, the raster image for the
 * printer and the BMP. One test goes further and has the raster read back by `zbarimg`, which must
 * be installed where the tests run. For that, `onPaper` turns the raster into a picture file and
 * `scan` gives it to the tool.
 */
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "devices/qr/qr_commands.h"
#include "devices/qr/qr_symbol.h"
#include "foundation/bytes.h"
#include "support/sandbox.h"

namespace nolta::qm3100::dal {
namespace {

using namespace std::string_literals;

constexpr char kOfflineCode[] = "C44B3977-0E415CC6-EE663AA1-776C973A-A143B660:88812345678900001:250314092653:42:12.50";

/// What a scanner reads from the picture.
std::string scan(const std::string& fileName, const std::string& picture)
{
    const test::Sandbox sandbox;
    sandbox.write(fileName, picture);
    // The folder is quoted for the shell, the file name is not, so it must hold no spaces. The
    // result includes the line break that the tool prints after the text.
    const std::string command =
        fmt::format("cd '{}' && zbarimg --nodbus --quiet --raw {} > code.txt", sandbox.folder().string(), fileName);
    return std::system(command.c_str()) == 0 ? sandbox.read("code.txt") : "nothing";
}

/// The raster on white paper, as a PBM file, whose rows are packed in the same way.
std::string onPaper(const std::string& raster)
{
    // Two header bytes, low byte first, are widened with zeros to the four that the conversion
    // takes: 0E 00 gives 14. The width counts bytes, the height dots.
    const auto field = [&raster](std::size_t at) { return bytesToUInt32(raster.substr(at, 2) + "\0\0"s); };
    const std::size_t width = field(4);
    const std::size_t height = field(6);
    // Four bytes are 32 white dots on each side, and 32 blank rows go above and below. A scanner
    // needs four modules of quiet zone, 20 dots here. For the text "1" the picture is (14 + 8) * 8
    // = 176 by 105 + 64 = 169 dots.
    const std::string margin(4, '\0');
    const std::string blankRows((width + 8) * 32, '\0');

    std::string picture = fmt::format("P4\n{} {}\n", (width + 8) * 8, height + 64) + blankRows;
    for (std::size_t row = 0; row < height; ++row)
        picture += margin + raster.substr(8 + row * width, width) + margin;
    return picture + blankRows;
}

TEST(QrBuilders, AreChosenByFamilyInAnyLetterCase)
{
    EXPECT_EQ(selectQrBuilder("EPSON", false), epsonQrCommands);
    EXPECT_EQ(selectQrBuilder("star", false), starQrCommands);
    EXPECT_EQ(selectQrBuilder("epson", true), qrRasterImage);
    EXPECT_EQ(selectQrBuilder("Star", true), qrRasterImage);
    EXPECT_EQ(selectQrBuilder("other", false), nullptr);
    // The family must match in full, even when the image is the same for each family.
    EXPECT_EQ(selectQrBuilder("epso", true), nullptr);
}

TEST(QrBuilders, NativeCommandsCarryTheTextWithItsLength)
{
    const std::string text(300, 'x');
    // The Epson length counts three command bytes as well: 303 is 0x012F, sent as 2F 01. Star
    // counts the text alone, 300 or 2C 01. Neither includes the CRLF behind the text.
    EXPECT_EQ(epsonQrCommands(text),
              "\x1D\x28\x6B\x04\x00\x31\x41\x32\x00"
              "\x1D\x28\x6B\x03\x00\x31\x43\x05"
              "\x1D\x28\x6B\x03\x00\x31\x45\x30"
              "\x1D\x28\x6B\x2F\x01\x31\x50\x30"s +
                  text + "\r\n\x1D\x28\x6B\x03\x00\x31\x51\x30"s);
    EXPECT_EQ(starQrCommands(text),
              "\x1B\x1D\x79\x53\x30\x01"
              "\x1B\x1D\x79\x53\x32\x03"
              "\x1B\x1D\x79\x53\x31\x00"
              "\x1B\x1D\x79\x44\x31\x00\x2C\x01"s +
                  text + "\r\n\x1B\x1D\x79\x50");
}

TEST(QrRaster, HasFiveDotsToAModuleAndBlankBitsBeyondTheEdge)
{
    const std::string raster = qrRasterImage("1");  // 21 modules: 105 dots in 14 bytes.

    ASSERT_EQ(raster.size(), 8U + 105 * 14);
    EXPECT_EQ(raster.substr(0, 8), "\x1D\x76\x30\x30\x0E\x00\x69\x00"s);
    // 7 modules are 35 dots: four full bytes and the top three bits of the fifth.
    EXPECT_EQ(raster.substr(8, 5), "\xFF\xFF\xFF\xFF\xE0");  // The finder pattern's edge is 7 modules long.
    // Thirteen bytes hold 104 dots, so the 105th is the top bit of the last byte and the other
    // seven stay blank.
    EXPECT_EQ(raster[8 + 13], '\x80');
}

TEST(QrRaster, CanBeScanned)
{
    EXPECT_EQ(scan("paper.pbm", onPaper(qrRasterImage(kOfflineCode))), kOfflineCode + "\n"s);
}

TEST(QrRaster, RefusesATextThatCannotFitAndCutsNoneShort)
{
    // The largest QR symbol holds 2953 bytes.
    EXPECT_THROW(qrRasterImage(std::string(3000, 'x')), std::length_error);
    EXPECT_NE(qrRasterImage("a\0b"s), qrRasterImage("a"));
}

TEST(QrBitmap, IsUprightAndCountsItsRowPadding)
{
    const QrSymbol symbol("1");
    const std::string bitmap = qrToBmp(symbol, 3);  // 63 pixels: 189 bytes to a row, and 3 of padding.

    ASSERT_EQ(bitmap.size(), 54U + 63 * 192);
    // The file size is 54 + 12096 = 12150, or 0x2F76, stored low byte first; 0x36 is the offset of
    // the pixels and 0x3F the side of 63.
    EXPECT_EQ(bitmap.substr(0, 54),
              "BM\x76\x2F\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x3F\0\0\0\x3F\0\0\0\x01\0\x18\0"s + std::string(24, '\0'));
    for (int y = 0; y < 63; ++y) {
        std::string row;
        for (int x = 0; x < 63; ++x)
            row += symbol.isDark(x / 3, y / 3) ? "\0\0\0"s : "\xFF\xFF\xFF";
        // A BMP with positive height stores its bottom row first: row 62 is at offset 54, row 0 at
        // 54 + 62 * 192 = 11958.
        ASSERT_EQ(bitmap.substr(static_cast<std::size_t>(54 + (62 - y) * 192), 192), row + "\0\0\0"s) << y;
    }
}

}  // namespace
}  // namespace nolta::qm3100::dal
