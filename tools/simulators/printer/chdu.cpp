/*
 * Lets tests fill and inspect the simulated memory while other threads use it. The methods take
 * the one mutex and return copies, while the journal keeps the records and decides whether a new
 * one is accepted. checkCommand needs no lock, as it only looks a command up in fixed lists.
 */
#include "simulators/printer/chdu.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include <fmt/format.h>

namespace sim {

void Chdu::setUserRecord(std::string_view command, std::string_view data)
{
    // No lock here: preset takes the mutex, which is not recursive.
    preset({.command = std::string(command), .data = std::string(data)});
}

std::string Chdu::userRecord(std::string_view command) const
{
    const std::lock_guard lock(mutex_);
    return journal_.latestData(command);
}

void Chdu::preset(ChduRecord record)
{
    const std::lock_guard lock(mutex_);
    if (const ChduStatus status = journal_.add(std::move(record)); status != ChduStatus::Ok)
        throw std::invalid_argument(fmt::format("the CHDU refuses the record with {:#X}", static_cast<int>(status)));
}

std::vector<ChduRecord> Chdu::records(std::string_view command) const
{
    const std::lock_guard lock(mutex_);
    std::vector<ChduRecord> found;
    // A prefix is enough: "X" finds XO and XN alike, and an empty command finds every record.
    std::ranges::copy_if(journal_.records(), std::back_inserter(found),
                         [&](const ChduRecord& record) { return record.command.starts_with(command); });
    return found;
}

std::vector<std::string> Chdu::offlineDocuments() const
{
    const std::lock_guard lock(mutex_);
    return journal_.offlineList();
}

std::optional<ChduRecord> Chdu::errorReceipt() const
{
    const std::lock_guard lock(mutex_);
    const ChduRecord* record = journal_.errorReceipt();
    // Copied under the lock, because the journal's pointer goes stale when a later record makes
    // its vector grow.
    return record ? std::optional(*record) : std::nullopt;
}

std::string Chdu::lastReceipt() const
{
    const std::lock_guard lock(mutex_);
    return lastReceiptText("");
}

std::string Chdu::serialNumber() const
{
    const std::lock_guard lock(mutex_);
    return serialNumber_;
}

void Chdu::setSerialNumber(std::string_view bytes)
{
    const std::lock_guard lock(mutex_);
    serialNumber_ = bytes;
}

std::uint64_t Chdu::freeCapacityKb() const
{
    const std::lock_guard lock(mutex_);
    return freeCapacityKb_;
}

void Chdu::setFreeCapacityKb(std::uint64_t kilobytes)
{
    const std::lock_guard lock(mutex_);
    freeCapacityKb_ = kilobytes;
}

ChduStatus Chdu::checkCommand(char access, std::string_view command)
{
    constexpr std::string_view kReads = "IA IF IN In IR IU IV UA UC UI UT XE XH XN XO BN BO";
    constexpr std::string_view kWrites = "UA UC UI UT XE XL XN XO XR XW Xw BN BO BP BT";

    if (access != 'R' && access != 'W')
        return ChduStatus::BadAccess;
    // An empty command ends here too, as the search then gives npos rather than 0.
    if (command.find_first_of("IUXB") != 0)
        return ChduStatus::BadFirstLetter;
    // The lists are searched as plain text, so "I " would be found inside "UI UT"; the test for a
    // space rules that out. Case counts: IN and In are two commands.
    const bool known = command[1] != ' ' && (access == 'R' ? kReads : kWrites).find(command) != std::string_view::npos;
    return known ? ChduStatus::Ok : ChduStatus::BadSecondLetter;
}

}  // namespace sim
