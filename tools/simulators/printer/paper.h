#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

/// All that a printer has printed. Safe to use from any thread.
class Paper {
public:
    /// Told of each printout, on the printer's thread and before the host is answered. It must not call the printer.
    using Observer = std::function<void(std::string_view bytes, std::string_view text)>;

    /// As sent to the print head: code page 852 and printer commands.
    std::string bytes() const;
    /// As a person reads it: UTF-8 with "\n" line ends and no printer commands. Graphics stand as lines of their own:
    /// "[QR code]", "[image]" and "[barcode]".
    std::string text() const;
    /// The contents of the QR codes that were printed by the printer's own commands.
    std::vector<std::string> qrCodes() const;

    /// Tears the paper off.
    void clear();
    void observe(Observer observer);

    /// A command may be spread over several calls.
    void print(std::string_view bytes);

private:
    std::string readPendingBytes();
    std::string carryOut(std::string_view command);

    mutable std::mutex mutex_;
    std::string bytes_;
    std::size_t bytesRead_ = 0;
    std::string text_;
    std::string storedQrCode_;
    std::vector<std::string> qrCodes_;
    Observer observer_;
};

/// Converts between two of iconv's code pages, such as "CP852" and "UTF-8". What cannot be converted becomes '?'.
std::string recode(std::string_view text, const char* from, const char* to);

}  // namespace sim
