#include <algorithm>

#include <fmt/format.h>

#include "simulators/printer/chdu.h"
#include "simulators/printer/wire.h"

namespace sim {
namespace {

constexpr std::size_t kListingLimit = 100;
constexpr std::size_t kErrorReceiptSize = 22;
constexpr std::string_view kNoDate = "20200101";

char statusCharacter(PrinterCondition condition)
{
    return condition == PrinterCondition::Ready ? '0' : '1';
}

/// The print mechanism's five ESC/POS status bytes: printer, offline cause, error cause, paper sensor and slip.
std::string realTimeStatus(PrinterCondition condition)
{
    const char* bytes = condition == PrinterCondition::OutOfPaper ? "\x1A\x32\x12\x7E\x76" : "\x12\x12\x12\x12\x76";
    return fmt::format("{}{}T:262144;F:262144;D:208896;", statusCharacter(condition), bytes);
}

std::string errorReceiptText(const ChduRecord* record)
{
    if (!record)
        return "";
    const std::string& stamp = record->stamp;
    return fmt::format("{}.{}.{} {} {:06}", stamp.substr(0, 4), stamp.substr(4, 2), stamp.substr(6, 2),
                       stamp.substr(8, 4), record->number);
}

std::string listing(std::vector<std::string> identifiers)
{
    identifiers.resize(std::min(identifiers.size(), kListingLimit));
    std::string lines;
    for (const std::string& identifier : identifiers)
        lines += identifier + '\n';
    return lines;
}

std::optional<std::string> dataOf(const ChduRecord* record)
{
    return record ? std::optional(record->data) : std::nullopt;
}

std::optional<std::string> unlessEmpty(std::string data)
{
    return data.empty() ? std::nullopt : std::optional(std::move(data));
}

}  // namespace

std::optional<std::string> Chdu::read(const ChduRecord& request, PrinterCondition condition) const
{
    const std::lock_guard lock(mutex_);
    return request.command.starts_with('I') ? readDeviceData(request, condition) : readRecord(request);
}

std::optional<std::string> Chdu::readDeviceData(const ChduRecord& request, PrinterCondition condition) const
{
    switch (request.command[1]) {
    case 'A':
        return information(request.stamp, condition);
    case 'F':
        return std::to_string(freeCapacityKb_);
    case 'N':
        return serialNumber_;
    case 'n':
        return std::string(kModel);
    case 'R':
        return realTimeStatus(condition);
    case 'V':
        return wire::field(kVersion, kVersion.size() + 1);
    default:
        if (const ChduRecord* record = journal_.find("XO XN XW", request))
            return fmt::format("{} {}", record->identifier(), record->command);
        return std::nullopt;
    }
}

std::optional<std::string> Chdu::readRecord(const ChduRecord& request) const
{
    const std::string& command = request.command;
    if (command == "XH")
        return unlessEmpty(listing(journal_.offlineList()));
    if (command == "XN")
        return journal_.offlineData(request);
    if (command == "XO")
        return journal_.registeredData(request);
    if (command == "XE")
        return dataOf(journal_.find("XE", request));
    if (command == "BO")
        return dataOf(journal_.find("BT BP", request));
    if (command == "BN")
        return dataOf(journal_.find("BN BO", request));
    return unlessEmpty(journal_.latestData(command));
}

std::string Chdu::information(std::string_view stamp, PrinterCondition condition) const
{
    const ChduRecord* last = journal_.lastReceipt();
    std::string record(1, statusCharacter(condition));
    record += wire::field(serialNumber_, 16);
    record += wire::bigEndian(kCapacityKb, 8);
    record += wire::bigEndian(freeCapacityKb_, 8);
    record += wire::field(kVersion, 6);
    record += wire::field(kModel, 12);
    record += wire::field(lastReceiptText(stamp.substr(0, 6)), 12);
    record += wire::field(last ? std::string_view(last->stamp) : kNoDate, 8);
    record += wire::field(errorReceiptText(journal_.errorReceipt()), kErrorReceiptSize);
    record += wire::bigEndian(journal_.offlineList().size(), 4);
    record += wire::field(kProcessorVersion, 16);
    return record;
}

std::string Chdu::lastReceiptText(std::string_view period) const
{
    const ChduRecord* last = journal_.lastReceipt(period);
    return fmt::format("{}{:06}", (last ? std::string_view(last->stamp) : kNoDate).substr(2, 6),
                       last ? last->number : 0);
}

}  // namespace sim
