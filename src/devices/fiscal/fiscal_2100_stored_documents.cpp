#include <cstddef>
#include <optional>
#include <vector>

#include "devices/fiscal/document_record.h"
#include "devices/fiscal/fiscal_2100.h"
#include "devices/link/printer.h"
#include "foundation/text.h"
#include "intake/conversion/finishing.h"

namespace nolta::qm3100::dal {
namespace {

using be::FullInfo;
using Bound = Fiscal2100::Bound;

constexpr int kRetries = 1;
constexpr std::size_t kDateSize = 6;
constexpr std::size_t kNumberSize = 5;
constexpr std::size_t kIdentifierSize = 18;
constexpr std::size_t kCenturySize = 2;

constexpr std::string_view kCopyHeader =
    "----------------------------------------\r\n"
    "              KOPIA DOKLADU             \r\n"
    "----------------------------------------\r\n";

/// A printout is stored with a run of NULs after its footer.
constexpr std::string_view kPadding{"\0\0\0\0\0\0", 6};

CHDU::Response readRecord(CHDU::IHandler& chdu, std::string_view command, const Bound& document)
{
    CHDU::RequestBuilder request;
    request.read().command(command).argument(document.number).date(document.calendar);
    return chdu.request(request.build(), kRetries);
}

/// YYMMDD and five digits, from a text that begins with that date and ends in the number.
std::string billNumberOf(std::string_view key)
{
    return std::string(key.substr(0, kDateSize)).append(key.substr(key.size() - kNumberSize));
}

/// The document with that number among those that wait to be sent, or else the one that waits to be corrected.
std::string readUnregistered(CHDU::IHandler& chdu, const CHDU::Info& info, std::string_view billNumber)
{
    const std::vector<std::string> entries = chdu.readXH();
    if (entries.empty() && info.hasErrorReceipt())
        return chdu.readXE(info.lastErrorReceipt);

    for (const std::string& entry : entries) {
        const std::string identifier = keepDigitsAndMinus(entry);
        if (identifier.size() == kIdentifierSize && billNumberOf(identifier.substr(kCenturySize)) == billNumber)
            return chdu.readXN(entry);
    }
    return {};
}

/// All that is known of a last receipt whose request the CHDU does not hand out.
FullInfo recordOfNumber(const std::string& billNumber)
{
    FullInfo record = be::defaultFullInfo();
    record.billNumber = billNumber;
    record.billMonthNumber = billNumber.substr(kDateSize);
    record.uid = FullInfo::kOffline;
    return record;
}

/// Nothing when the CHDU cannot be read.
std::optional<FullInfo> findLastDocument(CHDU::IHandler& chdu)
{
    const CHDU::Info info = chdu.readInfo(true);
    if (!info.isValid() || info.lastReceipt.size() < kDateSize + kNumberSize)
        return std::nullopt;
    const Bound last = Bound::fromDateNumber(info.lastReceipt);
    if (last.number == 0)
        return be::defaultFullInfo();

    const std::string billNumber = billNumberOf(info.lastReceipt);
    const CHDU::Response registered = readRecord(chdu, "XO", last);
    if (registered.isAck())
        return recordOfStoredDocument(registered.data(), billNumber);
    if (!registered.isRefusedWith(CHDU::kStatusNoRecord))
        return std::nullopt;

    const std::string stored = readUnregistered(chdu, info, billNumber);
    return stored.empty() ? recordOfNumber(billNumber) : recordOfStoredDocument(stored, billNumber);
}

/// A document's printout is stored as "BO" when it was registered, and as "BN" when it was offline.
CHDU::Response readPrintout(CHDU::IHandler& chdu, const Bound& document)
{
    const CHDU::Response reply = readRecord(chdu, "BO", document);
    return reply.isRefusedWith(CHDU::kStatusNoRecord) ? readRecord(chdu, "BN", document) : reply;
}

/// The first NUL of the padding stays, since the usual cut command ends in one. Without padding nothing stays.
std::string_view beforePadding(std::string_view tail)
{
    const std::size_t padding = tail.find(kPadding);
    return padding == std::string_view::npos ? std::string_view() : tail.substr(0, padding + 1);
}

}  // namespace

PrinterInfo Fiscal2100::printerInfo(bool /*force*/)
{
    // After a failed search the record stays empty, so that the next call searches again.
    if (!info_.hasData())
        info_ = findLastDocument(printer().chdu()).value_or(FullInfo());
    info_.model = model();
    return {.record = info_, .ok = info_.hasData(), .text = be::lastDocumentText(info_)};
}

bool Fiscal2100::printLastDocumentCopy()
{
    return printDocumentCopy(Bound::fromDateNumber(printer().chdu().readInfo(true).lastReceipt));
}

bool Fiscal2100::printDocumentCopy(const Bound& document)
{
    const CHDU::Response reply = readPrintout(printer().chdu(), document);
    const auto [head, tail] = splitAtEkasaBlock(reply.data());
    if (!reply.isAck() || head.empty())
        return false;
    return printer().chdu().writeBT(std::string(kCopyHeader).append(head).append(beforePadding(tail)));
}

std::string Fiscal2100::readDocument(const Bound& document)
{
    const CHDU::Response reply = readPrintout(printer().chdu(), document);
    if (!reply.isAck())
        return std::string(kNoDocument);
    const auto [head, tail] = splitAtEkasaBlock(reply.data());
    const std::string text = std::string(head).append(tail);
    return text.substr(0, text.find_last_not_of('\0') + 1);
}

std::string Fiscal2100::readDocumentInfo(const Bound& document)
{
    const CHDU::Response reply = readRecord(printer().chdu(), "IU", document);
    const bool known = reply.isAck() && !reply.data().empty() && reply.data().front() != '\0';
    return known ? reply.data() : std::string(kNoDocument);
}

}  // namespace nolta::qm3100::dal
