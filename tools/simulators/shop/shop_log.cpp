/*
 * Appends what the simulators receive to files in one folder. Write failures reach the caller only
 * through writeFile, since addPrintout and addRequest go through append, which reports them on
 * stderr.
 */
#include "simulators/shop/shop_log.h"

#include <fstream>
#include <iostream>
#include <stdexcept>

#include <fmt/format.h>

namespace sim {
namespace {

namespace fs = std::filesystem;

/// The log is written on the simulators' threads, which must go on serving when the disk is full.
void append(const fs::path& path, std::string_view content)
{
    try {
        writeFile(path, content, std::ios::app);
    } catch (const std::runtime_error& error) {
        std::cerr << error.what() << '\n';
    }
}

}  // namespace

ShopLog::ShopLog(fs::path folder) : folder_(std::move(folder))
{
    fs::create_directories(folder_ / "ekasa");
    // Numbering goes on from an earlier run: with two files present, the next request becomes
    // "000003.xml".
    requests_ = std::distance(fs::directory_iterator(folder_ / "ekasa"), {});
    // Appending nothing creates both files before the first printout.
    addPrintout("", "");
}

void ShopLog::addPrintout(std::string_view bytes, std::string_view text) const
{
    append(folder_ / "printer.bin", bytes);
    append(folder_ / "paper.txt", text);
}

void ShopLog::addRequest(std::string_view xml)
{
    // Concurrent requests must not share a number.
    const std::lock_guard lock(mutex_);
    append(folder_ / "ekasa" / fmt::format("{:06}.xml", ++requests_), xml);
}

void writeFile(const fs::path& path, std::string_view content, std::ios::openmode mode)
{
    std::ofstream file(path, std::ios::binary | mode);
    // Without the flush, a full disk could go unnoticed until the destructor, which reports
    // nothing.
    if (!(file << content).flush())
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace sim
