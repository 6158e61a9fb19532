#include "devices/qr/qr_commands.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include "devices/qr/qr_symbol.h"

namespace nolta::qm3100::dal {
namespace {

using namespace std::string_literals;

constexpr int kDotsPerModule = 5;
constexpr int kDotsPerByte = 8;

/// The low 16 bits, low byte first.
std::string sizeField(std::size_t size)
{
    return {static_cast<char>(size & 0xFF), static_cast<char>(size >> 8 & 0xFF)};
}

/// GS ( k, with the QR function's letter and its parameters.
std::string epsonCommand(char function, std::string_view parameters)
{
    const std::string body = "1"s + function + std::string(parameters);
    return "\x1D(k" + sizeField(body.size()) + body;
}

/// ESC GS y.
std::string starCommand(std::string_view parameters)
{
    return "\x1B\x1Dy" + std::string(parameters);
}

/// The eight dots from column `left` on, the leftmost in the top bit.
char rasterByte(const QrSymbol& symbol, int left, int row)
{
    int bits = 0;
    for (int column = left; column < left + kDotsPerByte; ++column)
        bits = bits << 1 | (symbol.isDark(column / kDotsPerModule, row / kDotsPerModule) ? 1 : 0);
    return static_cast<char>(bits);
}

}  // namespace

QrBuilder selectQrBuilder(std::string_view family, bool image)
{
    const auto isFamily = [family](std::string_view name) {
        return std::ranges::equal(family, name, {}, [](unsigned char c) { return std::tolower(c); });
    };
    if (isFamily("epson"))
        return image ? qrRasterImage : epsonQrCommands;
    if (isFamily("star"))
        return image ? qrRasterImage : starQrCommands;
    return nullptr;
}

std::string epsonQrCommands(std::string_view text)
{
    const std::string model2 = epsonCommand('A', "2\0"s);
    const std::string moduleSize = epsonCommand('C', "\x05");
    const std::string correctionLevelL = epsonCommand('E', "0");
    const std::string store = epsonCommand('P', "0" + std::string(text));
    const std::string print = epsonCommand('Q', "0");
    return model2 + moduleSize + correctionLevelL + store + "\r\n" + print;
}

std::string starQrCommands(std::string_view text)
{
    const std::string model1 = starCommand("S0\x01");
    const std::string cellSize = starCommand("S2\x03");
    const std::string correctionLevelL = starCommand("S1\0"s);
    const std::string store = starCommand("D1\0"s + sizeField(text.size()) + std::string(text));
    const std::string print = starCommand("P");
    return model1 + cellSize + correctionLevelL + store + "\r\n" + print;
}

std::string qrRasterImage(std::string_view text)
{
    const QrSymbol symbol(text);
    const int dots = symbol.size() * kDotsPerModule;
    const int bytesPerRow = (dots + kDotsPerByte - 1) / kDotsPerByte;

    std::string image = "\x1Dv00";
    image += sizeField(static_cast<std::size_t>(bytesPerRow));
    image += sizeField(static_cast<std::size_t>(dots));
    for (int row = 0; row < dots; ++row) {
        for (int left = 0; left < dots; left += kDotsPerByte)
            image += rasterByte(symbol, left, row);
    }
    return image;
}

}  // namespace nolta::qm3100::dal
