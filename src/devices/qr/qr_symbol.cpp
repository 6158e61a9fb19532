#include "devices/qr/qr_symbol.h"

#include <cstddef>
#include <cstdint>

#include <qrcodegen.hpp>

#include "foundation/bytes.h"

namespace nolta::qm3100::dal {
namespace {

using qrcodegen::QrCode;

constexpr std::uint32_t kBmpInfoHeaderSize = 40;
constexpr std::uint32_t kBmpPixelOffset = 54;
constexpr std::size_t kBytesPerPixel = 3;

QrCode encode(std::string_view text)
{
    // The text encoder picks the densest mode, but stops at a NUL.
    if (text.find('\0') == std::string_view::npos)
        return QrCode::encodeText(std::string(text).c_str(), QrCode::Ecc::MEDIUM);
    return QrCode::encodeBinary({text.begin(), text.end()}, QrCode::Ecc::MEDIUM);
}

std::string bmpHeader(std::uint32_t side, std::uint32_t pixelBytes)
{
    constexpr std::uint32_t kOnePlaneOf24Bits = 1 | 24 << 16;
    std::string header = "BM";
    for (const std::uint32_t field :
         {kBmpPixelOffset + pixelBytes, 0U, kBmpPixelOffset, kBmpInfoHeaderSize, side, side, kOnePlaneOf24Bits})
        header += uint32ToBytes(field);
    header.resize(kBmpPixelOffset);  // No compression, resolution or palette.
    return header;
}

/// Bottom row first, each row padded to a multiple of four bytes.
std::string bmpPixels(const QrSymbol& symbol, int scale)
{
    const int side = symbol.size() * scale;
    std::string pixels;
    for (int y = side - 1; y >= 0; --y) {
        for (int x = 0; x < side; ++x)
            pixels.append(kBytesPerPixel, symbol.isDark(x / scale, y / scale) ? '\x00' : '\xFF');
        pixels.resize((pixels.size() + 3) / 4 * 4);
    }
    return pixels;
}

}  // namespace

QrSymbol::QrSymbol(std::string_view text)
{
    const QrCode code = encode(text);
    size_ = code.getSize();
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x)
            modules_.push_back(code.getModule(x, y));
    }
}

bool QrSymbol::isDark(int x, int y) const
{
    if (x < 0 || x >= size_ || y < 0 || y >= size_)
        return false;
    const int index = y * size_ + x;
    return modules_[static_cast<std::size_t>(index)];
}

std::string qrToBmp(const QrSymbol& symbol, int scale)
{
    const std::string pixels = bmpPixels(symbol, scale);
    const auto side = static_cast<std::uint32_t>(symbol.size() * scale);
    return bmpHeader(side, static_cast<std::uint32_t>(pixels.size())) + pixels;
}

}  // namespace nolta::qm3100::dal
