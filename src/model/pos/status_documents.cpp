#include "model/pos/status_documents.h"

#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "foundation/constants.h"
#include "foundation/date_time.h"
#include "foundation/json_writer.h"
#include "platform/clock.h"
#include "settings/configuration.h"

namespace nolta::qm3100::bll {
namespace {

using Json::quote;

constexpr char kDateFormat[] = "%Y-%m-%d";
constexpr char kIdle = '0';

/// A name and its value, which is a number, a boolean or finished JSON.
struct Member {
    Member(std::string_view name, const auto& value) : json(fmt::format("\"{}\":{}", name, value)) {}

    std::string json;
};

/// `Json::Object` would sort the members.
std::string inOrder(std::initializer_list<Member> members)
{
    std::string json;
    for (const Member& member : members)
        json += (json.empty() ? "" : ",") + member.json;
    return json;
}

std::string object(std::initializer_list<Member> members)
{
    return '{' + inOrder(members) + '}';
}

std::string dateOrNull(std::optional<std::time_t> moment)
{
    return moment ? quote(formatTime(localTime(*moment), kDateFormat)) : "null";
}

std::string errorReceiptOrNull(const std::string& identifier)
{
    return identifier.empty() || identifier.front() == '\0' ? "null" : quote(identifier);
}

std::string vatList(const Configuration& config)
{
    std::vector<std::string> levels;
    for (const auto rate : config.vatRates)
        levels.push_back(object({{"vatId", levels.size() + 1}, {"vatRate", rate}}));
    return fmt::format("[{}]", fmt::join(levels, ","));
}

/// Such as "2025-03-14T09:26:53+01:00", or with "Z" where local time is UTC.
std::string currentDateTime()
{
    const std::time_t now = platform::currentTime();
    const std::string local = formatTime(localTime(now), kIsoDateTimeFormat);
    const auto offset = std::chrono::duration_cast<std::chrono::minutes>(platform::utcOffset(now)).count();
    if (offset == 0)
        return local + 'Z';
    return fmt::format("{}{}{:02}:{:02}", local, offset < 0 ? '-' : '+', std::abs(offset) / 60, std::abs(offset) % 60);
}

/// One of the printer's real-time status bytes.
class StatusByte {
public:
    StatusByte(std::string_view statusText, std::size_t position)
        : bits_(position < statusText.size() ? static_cast<unsigned char>(statusText[position]) : 0)
    {}

    bool bit(int number) const { return (bits_ >> number & 1) != 0; }
    bool isZero() const { return bits_ == 0; }
    bool isValid() const { return isStatusByte(static_cast<char>(bits_)); }

private:
    int bits_;
};

std::string printerStatus(StatusByte status, bool answered)
{
    return object({
        {"drawerPin", status.bit(2) ? 1 : 0},
        {"online", answered && !status.bit(3)},
        {"waitForRecowery", status.bit(5)},  // The POS reads this key with its misspelling.
        {"paperFeed", status.bit(6)},
    });
}

std::string offlineStatus(StatusByte status)
{
    return object({
        {"coverOpen", status.bit(2)},
        {"paperFeed", status.bit(3)},
        {"paperEnd", status.bit(5)},
        {"error", status.bit(6)},
    });
}

std::string errorStatus(StatusByte status)
{
    return object({
        {"recoverable", status.bit(2)},
        {"autocutter", status.bit(3)},
        {"unrecoverable", status.bit(5)},
        {"autorecoverable", status.bit(6)},
    });
}

std::string sensorStatus(StatusByte status)
{
    return object({
        {"paperNearEnd", status.bit(2) || status.bit(3)},
        {"paperError", status.bit(5) || status.bit(6)},
    });
}

std::string slipPrinterStatus(StatusByte status)
{
    return object({
        {"slipExists", status.isValid()},
        {"slipSelect", !status.bit(2)},
        {"waitforPaperInsert", status.bit(3)},
        {"topSensorPaperPresent", !status.bit(5)},
        {"bofSensorPaperPresent", !status.bit(6)},
    });
}

/// The figure is written without quotes, so whatever is not a number must become 0.
std::uint64_t memoryFigure(std::string_view statusText, std::string_view label)
{
    std::uint64_t figure = 0;
    if (const std::size_t found = statusText.find(label); found != std::string_view::npos) {
        const std::string_view rest = statusText.substr(found + label.size());
        std::from_chars(rest.data(), rest.data() + rest.size(), figure);
    }
    return figure;
}

std::string graphicsMemory(std::string_view statusText)
{
    return object({
        {"NvMemTotal", memoryFigure(statusText, "T:")},
        {"NvMemFree", memoryFigure(statusText, "F:")},
        {"DownloadMemFree", memoryFigure(statusText, "D:")},
    });
}

std::string chduInfoMembers(const CHDU::Info& info, std::string_view serialText, const StoredIdentity& identity,
                            const Configuration& config)
{
    return inOrder({
        {"name", quote(kChduModelName)},
        {"printerReady", info.status == kIdle},
        {"serialNumber", quote(serialText)},
        {"spaceTotal", info.capacity},
        {"spaceFree", info.freeCapacity},
        {"version", quote(info.chduVersion)},
        {"type", quote(info.model)},
        {"ppekkVersion", quote(kProgramVersion)},
        {"lastReceipt", quote(info.lastReceipt)},
        {"lastProcDate", quote(formatTime(info.lastProcessDate, kDateFormat))},
        {"certifValid", dateOrNull(info.model.empty() ? std::nullopt : identity.certificateExpiry)},
        {"errorReceipt", errorReceiptOrNull(info.lastErrorReceipt)},
        {"offlineCount", info.offlineCount},
        {"procType", quote(info.processorVersion)},
        {"cashCode", quote(identity.cashRegisterCode)},
        {"testMode", config.printer.test},
        {"vat", vatList(config)},
    });
}

std::string taxpayer(const EKasa::Identity& identity)
{
    return object({
        {"name", quote(identity.corporateBodyFullName())},
        {"dic", quote(identity.dic())},
        {"ico", quote(identity.ico())},
        {"icDph", quote(identity.icDph())},
    });
}

std::string address(const EKasa::PhysicalAddress& place)
{
    return object({
        {"streetName", quote(place.streetName())},
        {"propertyRegistrationNumber", quote(place.propertyRegistrationNumber())},
        {"buildingNumber", quote(place.buildingNumber())},
        {"postalCode", quote(place.postalCode())},
        {"municipality", quote(place.municipality())},
    });
}

}  // namespace

std::string buildChduInfoJson(const CHDU::Info& info, const StoredIdentity& identity, const Configuration& config)
{
    return '{' + chduInfoMembers(info, CHDU::toGroupedHex(info.serialNumber), identity, config) + '}';
}

std::string buildDeviceReportJson(dal::ReportKind kind, const CHDU::Info& info, const EKasa::Identity& identity,
                                  std::time_t certificateExpiry, const Configuration& config)
{
    const EKasa::OrganizationUnit& shop = identity.organizationUnit();
    std::string members =
        chduInfoMembers(info, CHDU::toHexText(info), {shop.cashRegisterCode(), certificateExpiry}, config);
    members += ',' + inOrder({
                         {"report", quote(dal::reportName(kind))},
                         {"dateTime", quote(currentDateTime())},
                         {"taxpayer", taxpayer(identity)},
                     });
    if (kind == dal::ReportKind::Customer) {
        members += ',' + inOrder({
                             {"taxpayerAddress", address(identity.physicalAddress())},
                             {"shopName", quote(shop.organizationUnitName())},
                             {"shopAddress", address(shop.physicalAddress())},
                         });
    }
    return '{' + members + '}';
}

std::string buildRealTimeStatusJson(std::string_view statusText, bool dayOpen)
{
    const StatusByte printer(statusText, 1);
    const StatusByte offlineCause(statusText, 2);
    const StatusByte errorCause(statusText, 3);
    const StatusByte paperSensor(statusText, 4);
    const StatusByte slip(statusText, 5);
    const bool answered = !(offlineCause.isZero() && errorCause.isZero() && paperSensor.isZero());

    const std::string members = inOrder({
        {"dayOpen", dayOpen},
        {"dateTime:", quote(currentDateTime())},  // The colon is part of the key that the POS reads.
        {"readTimeout", !answered},
        {"printerStatus", printerStatus(printer, answered)},
        {"offlineStatus", offlineStatus(offlineCause)},
        {"errorStatus", errorStatus(errorCause)},
        {"sensorStatus", sensorStatus(paperSensor)},
        {"slipPrinterStatus", slipPrinterStatus(slip)},
        {"NvGraphicsMemory", graphicsMemory(statusText)},
    });
    return fmt::format(R"({{"name": "realTimeStatus", "printerBusy": {},{}}})", !statusText.starts_with(kIdle),
                       members);
}

}  // namespace nolta::qm3100::bll
