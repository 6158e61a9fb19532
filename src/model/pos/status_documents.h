#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "devices/chdu/info.h"
#include "ekasa/client/identity.h"
#include "output/device_reporter.h"
#include "settings/configuration.h"

// The JSON documents that describe a PX2100-family device. Their member order and spacing are fixed.

namespace nolta::qm3100::bll {

/// What the CHDU's stored identity and certificate say. Both are empty while it holds none.
struct StoredIdentity {
    std::string cashRegisterCode;
    std::optional<std::time_t> certificateExpiry;
};

/// The answer to ESC ! s. The configuration gives the test mode and the VAT rates.
std::string buildChduInfoJson(const CHDU::Info& info, const StoredIdentity& identity, const Configuration& config);

/// What is reported to the device-management service, in UTF-8: the members of `buildChduInfoJson`, and whose device
/// it is. See docs/mail-and-reports.md.
std::string buildDeviceReportJson(dal::ReportKind kind, const CHDU::Info& info, const EKasa::Identity& identity,
                                  std::time_t certificateExpiry, const Configuration& config);

/// Four bits are the same in every real-time status byte that a printer sends.
constexpr bool isStatusByte(char byte)
{
    return (byte & 0x93) == 0x12;
}

/// The answer to ESC ! p, dated now. `statusText` is '0' for an idle printer, its five status bytes, and the memory
/// figures "T:…;F:…;D:…;"; whatever it lacks counts as 0. `dayOpen` says that receipts await their closure.
std::string buildRealTimeStatusJson(std::string_view statusText, bool dayOpen);

}  // namespace nolta::qm3100::bll
