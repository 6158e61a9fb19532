#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nolta::qm3100::dal {

/// The square of dark and light modules that encodes a text at error-correction level M. It has no quiet zone.
class QrSymbol {
public:
    /// Throws `std::length_error` for a text that no QR version can hold.
    explicit QrSymbol(std::string_view text);

    /// Modules per side.
    int size() const { return size_; }

    /// (0, 0) is the top left module. Everything outside the symbol is light.
    bool isDark(int x, int y) const;

private:
    int size_ = 0;
    std::vector<bool> modules_;
};

/// A complete 24-bit BMP file of the symbol, `scale` pixels to a module.
std::string qrToBmp(const QrSymbol& symbol, int scale);

}  // namespace nolta::qm3100::dal
