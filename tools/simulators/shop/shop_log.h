#pragma once

#include <filesystem>
#include <ios>
#include <mutex>
#include <string_view>

namespace sim {

/// What the simulators have received, as files for a person or a script. An earlier run's files are continued.
///
/// "paper.txt" is the paper as UTF-8 text, "printer.bin" the same as bytes, and "ekasa/000001.xml" the first request.
class ShopLog {
public:
    explicit ShopLog(std::filesystem::path folder);

    void addPrintout(std::string_view bytes, std::string_view text) const;
    void addRequest(std::string_view xml);

private:
    const std::filesystem::path folder_;
    std::mutex mutex_;
    std::ptrdiff_t requests_ = 0;
};

/// Throws when the file cannot be written.
void writeFile(const std::filesystem::path& path, std::string_view content, std::ios::openmode mode = std::ios::trunc);

}  // namespace sim
