#include "intake/deas/deas_reader.h"

#include <algorithm>

#include <fmt/format.h>

#include "intake/deas/deas_bill.h"
#include "intake/deas/deas_to_job.h"
#include "settings/configuration.h"

namespace nolta::qm3100::dal {
namespace {

constexpr std::size_t kTypeWidth = 2;
constexpr const char* kInvalidData = "Invalid DEAS Data received";

/// The text in the columns `first` to `last`, counted from 1; cut short where the line ends.
std::string columns(std::string_view line, std::size_t first, std::size_t last)
{
    return std::string(line.substr(first - 1, last - first + 1));
}

/// Only the last field of a record may be cut short, as it is when its writer drops trailing blanks.
void requireColumns(std::string_view line, std::size_t count)
{
    if (line.size() < count)
        throw Deas::Error(kInvalidData);
}

DeasHeader readDeasHeader(std::string_view line)
{
    requireColumns(line, 295);
    return {
        .documentSeries = columns(line, 249, 254),
        .documentNumber = columns(line, 255, 262),
        .documentType = columns(line, 263, 266),
    };
}

DeasItem readDeasItem(std::string_view line)
{
    requireColumns(line, 149);
    return {
        .name = columns(line, 20, 59),
        .vatRate = columns(line, 65, 71),
        .quantity = columns(line, 72, 81),
        .unitPrice = columns(line, 82, 94),
        .amount = columns(line, 95, 109),
        .discount = columns(line, 124, 136),
        .singleUnitMark = columns(line, 150, 162),
    };
}

DeasShortRecord readDeasShortRecord(std::string_view line)
{
    requireColumns(line, 109);
    return {.amount = columns(line, 95, 109)};
}

/// Takes the first line off the text, and returns it without its LF or CR LF.
std::string_view takeLine(std::string_view& text)
{
    std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(line.size() + 1, text.size()));
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

DeasBill readRecords(std::string_view text)
{
    DeasBill bill;
    while (text.size() >= kTypeWidth) {
        const std::string_view type = text.substr(0, kTypeWidth);
        const std::string_view line = takeLine(text);
        if (type == "01")
            bill.header = readDeasHeader(line);
        else if (type == "03" || line.starts_with("02H"))
            bill.shortRecord = readDeasShortRecord(line);
        else if (type == "02")
            bill.items.push_back(readDeasItem(line));
        else
            throw Deas::Error(fmt::format("{} is not valid DEAS type", type));
    }
    return bill;
}

}  // namespace

std::string readDeasBill(std::string_view text)
{
    if (text.size() < kTypeWidth)
        throw Deas::Error("Received DEAS data length is too small");

    const DeasBill bill = readRecords(text);
    try {
        return deasToPrintJob(bill, configurationLocator().vatRates);
    } catch (const std::exception& error) {
        throw Deas::Error(fmt::format("{}: {}", kInvalidData, error.what()));
    }
}

}  // namespace nolta::qm3100::dal
