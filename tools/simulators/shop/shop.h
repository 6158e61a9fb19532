#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "simulators/ekasa/ekasa_server.h"
#include "simulators/ekasa/test_identity.h"
#include "simulators/printer/px2100.h"
#include "simulators/printer/px3100.h"
#include "simulators/shop/shop_log.h"

namespace sim {

enum class PrinterFamily { Px2100, Px3100 };
enum class JobListener { Folder, Tcp };

/// Values of "config.ini" in UTF-8, by section and key.
using IniSettings = std::map<std::string, std::map<std::string, std::string>>;

struct ShopOptions {
    PrinterFamily printer = PrinterFamily::Px2100;
    PrinterLink link = PrinterLink::Tcp;
    JobListener listener = JobListener::Folder;
    IdentityOptions identity{};
    /// Off for a new CHDU, into which the identity has yet to be imported.
    bool identityInChdu = true;
    /// These hold over the shop's own, as in {{"GENERAL", {{"appDelay", "0"}}}}.
    IniSettings settings{};
    /// The folder of a built program, whose language files, styles and "assets" folder are copied; or empty.
    std::filesystem::path assetsFrom{};
    /// Whether the folder gets a ShopLog.
    bool logged = true;
};

/// All that the program needs around it: a printer, the eKasa server, and a program folder set up for both.
class Shop {
public:
    /// Creates the folder if need be, and replaces its "config.ini" and "ca.pem".
    explicit Shop(const std::filesystem::path& folder, const ShopOptions& options = {});
    ~Shop();

    Printer& printer() { return *printer_; }
    /// These two throw std::bad_cast for the other family.
    Px2100& px2100() { return dynamic_cast<Px2100&>(*printer_); }
    Px3100& px3100() { return dynamic_cast<Px3100&>(*printer_); }
    EkasaServer& server() { return server_; }
    const TestIdentity& identity() const { return identity_; }

    const std::filesystem::path& folder() const { return folder_; }
    /// Where the folder listener looks for a job.
    std::filesystem::path jobFile() const { return folder_ / "blocek.txt"; }
    /// The port on 127.0.0.1 that is kept free for the TCP listener.
    std::uint16_t listenerPort() const;
    /// The name of the window message, MESSAGES idMessage. No other folder has the same.
    std::string messageName() const;

private:
    IniSettings settingsFor(const ShopOptions& options) const;

    const std::filesystem::path folder_;
    const TestIdentity identity_;
    const std::unique_ptr<DeviceLine> listenerPort_;
    std::optional<ShopLog> log_;
    const std::unique_ptr<Printer> printer_;
    EkasaServer server_;
};

}  // namespace sim
