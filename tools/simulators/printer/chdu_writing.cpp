#include <algorithm>
#include <charconv>
#include <utility>

#include "simulators/printer/chdu.h"

namespace sim {
namespace {

constexpr std::size_t kPrefixSize = 4;

bool isPrintout(const ChduRecord& record)
{
    return record.command.starts_with('B');
}

bool isPlainPrintout(const ChduRecord& record)
{
    return record.command == "BT" && record.number == 0;
}

/// The host sends this after every key exchange, so it can come between the chunks of a split write.
bool isInitialisation(const ChduRecord& record)
{
    return isPlainPrintout(record) && record.data.size() < 16 && record.data.starts_with("\r\x1B");
}

std::uint32_t receiptNumberIn(std::string_view request)
{
    constexpr std::string_view kAttribute = "ReceiptNumber=\"";
    std::uint32_t number = 0;
    if (const std::size_t start = request.find(kAttribute); start != std::string_view::npos)
        std::from_chars(request.data() + start + kAttribute.size(), request.data() + request.size(), number);
    return number;
}

}  // namespace

ChduStatus Chdu::write(ChduRecord request, PrinterCondition condition)
{
    const std::lock_guard lock(mutex_);
    if (isPrintout(request) && condition == PrinterCondition::OutOfPaper)
        return ChduStatus::PrinterFailed;
    if (isInitialisation(request))
        return store(std::move(request));
    if (continueSplitWrite(request))
        return ChduStatus::Ok;

    splitWrite_.reset();
    const bool fillsAChunk = request.number == 0 && request.data.size() == kChunkSize;
    return fillsAChunk ? beginSplitWrite(request) : store(std::move(request));
}

void Chdu::expectRetry()
{
    const std::lock_guard lock(mutex_);
    if (splitWrite_)
        splitWrite_->retryExpected = true;
}

bool Chdu::continueSplitWrite(const ChduRecord& chunk)
{
    if (!splitWrite_ || chunk.number != 0)
        return false;
    SplitWrite& write = *splitWrite_;
    if (chunk.command != write.firstChunk.command || chunk.stamp != write.firstChunk.stamp)
        return false;

    // A chunk sent again is no second try, but more of the record: the CHDU cannot tell it from the next one.
    const bool retry = std::exchange(write.retryExpected, false);
    if (retry && chunk.data == write.firstChunk.data) {
        if (write.record)
            journal_.dataAt(*write.record) = chunk.data;
        print(chunk, write.record.has_value());
    } else if (write.lastChunk.size() == kChunkSize) {
        if (write.record)
            journal_.dataAt(*write.record) += chunk.data;
        print(chunk, false);
    } else {
        return false;
    }
    write.lastChunk = chunk.data;
    return true;
}

ChduStatus Chdu::beginSplitWrite(const ChduRecord& chunk)
{
    ChduRecord record = chunk;
    record.number = numberOfSplitWrite(chunk);
    const auto index = isPlainPrintout(record) ? std::nullopt : std::optional(journal_.records().size());
    const ChduStatus status = store(std::move(record));
    if (status == ChduStatus::Ok)
        splitWrite_ = {chunk, chunk.data, index};
    return status;
}

std::uint32_t Chdu::numberOfSplitWrite(const ChduRecord& chunk) const
{
    if (!isPrintout(chunk)) {
        const ChduRecord key{chunk.command, receiptNumberIn(chunk.data), chunk.stamp};
        // A rejected document keeps its number only when it has been issued, that is, when it was offline.
        return chunk.command == "XE" && !journal_.isOffline(key) ? 0 : key.number;
    }
    const ChduRecord* receipt = journal_.lastReceipt();
    if (!receipt)
        return 0;
    // Once the last receipt has been printed, any other long text is a copy or a report.
    const ChduRecord* printed = journal_.find("BT BP BN BO", *receipt);
    return printed && chunk.command == "BT" && !printed->data.starts_with(chunk.data) ? 0 : receipt->number;
}

ChduStatus Chdu::store(ChduRecord record)
{
    print(record, !isPlainPrintout(record));
    return isPlainPrintout(record) ? ChduStatus::Ok : journal_.add(std::move(record));
}

void Chdu::print(const ChduRecord& record, bool asDocument)
{
    if (!isPrintout(record))
        return;
    if (asDocument)
        paper_.print(journal_.latestData("UT") + record.data.substr(std::min(record.data.size(), kPrefixSize)));
    else
        paper_.print(record.data);
}

}  // namespace sim
