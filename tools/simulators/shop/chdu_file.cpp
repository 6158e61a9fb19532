#include "simulators/shop/chdu_file.h"

#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

#include "simulators/shop/shop_log.h"

namespace sim {

void saveDocuments(const Chdu& chdu, const std::filesystem::path& file)
{
    std::string content;
    for (const auto& [command, number, stamp, data] : chdu.records()) {
        if (!command.starts_with('U'))
            content += fmt::format("{} {} {} {}\n{}\n", command, number, stamp, data.size(), data);
    }
    writeFile(file, content);
}

void loadDocuments(Chdu& chdu, const std::filesystem::path& file)
{
    std::ifstream input(file, std::ios::binary);
    ChduRecord record;
    for (std::streamsize size = 0; input >> record.command >> record.number >> record.stamp >> size;) {
        record.data.resize(static_cast<std::size_t>(size));
        if (!input.ignore().read(record.data.data(), size))
            throw std::runtime_error(file.string() + " is cut short");
        chdu.preset(record);
    }
}

}  // namespace sim
