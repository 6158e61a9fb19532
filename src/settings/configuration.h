#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "settings/listener_config.h"
#include "settings/printer_config.h"

namespace nolta {

struct Configuration;

/// Whole percent, of the levels DPH1 to DPH7.
using VatRates = std::array<unsigned short, 7>;

class IConfigStorage {
public:
    virtual ~IConfigStorage() = default;

    /// Assigns every setting, its default where none is stored. False when nothing was stored at all.
    virtual bool load(Configuration& config) = 0;

    /// False, with the reason logged, when the settings could not be stored.
    virtual bool save(const Configuration& config) = 0;

    /// Why every save is refused, for the operator; empty while saves are tried.
    virtual std::string problem() { return {}; }

    /// Why the last save failed, for the operator; empty when it did not.
    virtual std::string saveFailure() { return {}; }
};

/// Only `Serial` and `Tcp` make a printer. The file may hold any number.
enum class PrinterType { None = -1, Serial = 0, Tcp = 1, SerialDeviceServer = 3 };

/// Any other value means that there is no listener.
enum class ListenerType { Folder = 0, Tcp = 1 };

/// Reports to the device-management service.
struct RdmSettings {
    bool enabled = false;
    bool customerReported = false;
    std::string apiUrl;
};

/// The eKasa client.
class EetSettings {
public:
    static constexpr int kShortestTimeout = 2000;
    static constexpr int kLongestTimeout = 60000;

    int responseTimeout() const { return responseTimeout_; }

    /// A value outside the limits stores 4000.
    void setResponseTimeout(int milliseconds);

    bool exception = false;       ///< The shop is exempt from sending its receipts online.
    bool offlineMessage = false;  ///< The operator is told of each offline document.
    bool test = false;            ///< Documents go to `serverTestPath`.
    std::string password;         ///< Of the key store, in plain form.
    std::string serverPath;
    std::string serverTestPath;

private:
    int responseTimeout_ = 0;
};

/// A login of the configuration window, with the pages that it may open.
struct UserAccount {
    std::string name;
    std::string pass;  ///< Base64 of the password's SHA-256.
    bool listener = false;
    bool connection = false;
    bool ekasa = false;
    bool dph = false;
    bool email = false;
    bool round = false;
    bool users = false;
    bool expert = false;
    bool px2100 = false;
};

struct PathSettings {
    std::string infoPath;  ///< The folder of the status files.
    std::string outPath;   ///< The journal of jobs.
    std::string debugPath;
    std::string errPath;
    std::string extension;  ///< Given to the file of a failed job.
    std::string inputPath;  ///< The job file.
    std::string webPath;
};

/// The message channel with the POS.
struct MessageSettings {
    std::string idMessage;
    std::string idApp;
    bool use = false;
};

struct EmailSettings {
    std::string host;
    unsigned port = 0;
    std::string user;
    std::string pass;  ///< In plain form.
    std::string fromAddress;
    bool externClient = false;
    bool SSL = false;
    bool auth = false;
    int authType = 0;
    int sslType = 0;
    unsigned timeout = 0;  ///< Milliseconds.
};

/// Every setting of the system. Members bear the names of their keys: config_keys.h has the defaults, and
/// docs/install.md the meanings. Texts are in code page 1250, and dates are `platform::dayNumber`s.
///
/// The record has no lock. It is changed on the main thread, while no worker is reading it.
struct Configuration {
    /// False when there is no storage, or nothing is stored yet; with a storage the defaults are then in place.
    bool load();

    /// Whether the settings were written.
    bool save() const;
    /// Why no save would be written, for the operator; empty when one is tried.
    std::string saveProblem() const;
    /// Why no change may be made now, for the operator: one that no save keeps would be gone after the next start, as
    /// the operator or the POS could not tell. Empty while saves are tried.
    std::string changeRefusal() const;
    /// Why the last save failed, for the operator; empty when it did not.
    std::string saveFailure() const;

    /// A copy of the settings of the chosen printer connection; null when there is none.
    std::unique_ptr<PrinterConfig> printerConfig() const;

    /// The settings of the chosen source of jobs; null when there is none.
    ListenerConfig* listenerConfig();

    /// The payment labels in code page 852, at most 20 bytes long, by their character in a job: '1' to '9' and ':'.
    std::map<int, std::string> tenderLabels() const;

    std::shared_ptr<IConfigStorage> storage;

    // The printed document.
    std::array<std::string, 10> tender;
    std::string sumStr;
    std::string header;
    std::string footer;
    short outWidth = 0;
    short sumOutWidth = 0;
    bool fixedFormatting = false;
    bool printZeroLines = false;
    bool billPrinterCopy = false;
    int pricePrecision = 0;
    int quantityPrecision = 0;

    // VAT and rounding.
    VatRates vatRates{};
    std::array<unsigned short, 3> newVatRates{};  ///< In force from the day `dph_2025`.
    int dph_2025 = 0;
    bool calcSum = false;
    bool calcCash = false;
    bool roundUse = false;
    bool roundBoth = false;
    int roundDate = 0;
    int roundTendreIdx = 0;

    // Jobs, and the files kept of them.
    PathSettings paths;
    bool debug = false;
    bool accessControl = false;
    bool deleteControl = false;
    bool billCopy = false;
    bool billDelete = false;
    bool billRelease = false;
    bool delESCI = false;
    bool deleteInfo = false;
    bool getInfo = false;
    bool getInfoJson = false;
    bool sendDC1 = false;
    bool storeXml = false;
    bool storeSales = false;
    std::string infoEsci;

    // The program.
    std::string lang;
    std::array<UserAccount, 3> users;
    std::array<std::string, 3> extProg;
    std::string caFile;     ///< If not empty, what every TLS connection trusts in place of the system's certificates.
    std::string secretKey;  ///< The table that stored passwords are enciphered with, as a list of bytes.
    bool timeSynch = false;
    bool folder = false;
    bool showErrors = false;
    bool useFileLog = false;
    bool useSkuba = false;
    bool useMsg = false;
    bool current = false;
    int appDelay = 0;
    int appPriority = 0;
    int webInfoDate = 0;
    int webInfoUserDate = 0;

    // The printer.
    PrinterType printerType = PrinterType::None;
    PrinterConfig printer;
    SerialSettings serial;
    TcpSettings tcp;
    std::string chduVersion;  ///< As last read from the device, by the thread that holds it; not stored.
    std::string chduModel;    ///< Likewise.

    // The POS.
    ListenerType listenerType = ListenerType::Folder;
    bool deas = false;
    TimerListenerConfig timerListener;
    TcpListenerConfig tcpListener;
    bool tcpWelcomeMsg = false;
    MessageSettings messages;

    // Servers.
    EetSettings eet;
    EmailSettings email;
    RdmSettings rdm;
};

/// The one record of the process. A `storage`, when given, is installed in it first.
Configuration& configurationLocator(std::shared_ptr<IConfigStorage> storage = {});

}  // namespace nolta
