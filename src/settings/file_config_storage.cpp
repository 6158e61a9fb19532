#include "settings/file_config_storage.h"

#include <algorithm>
#include <type_traits>

#include <fmt/core.h>

#include "foundation/errors.h"
#include "foundation/log.h"
#include "platform/files.h"
#include "settings/config_keys.h"
#include "settings/stored_secret.h"

namespace nolta {
namespace {

constexpr char kPeersSection[] = "LISTENER:TCP_PEERS";
constexpr char kDefaultFooter[] = "0x0D,0x1D,0x56,0x42,0x00";
constexpr char kDefaultStoredPassword[] = "Tq4HbN8sLx2Vc6RmPz0Yje==";
constexpr int kDefaultResponseTimeout = 5000;
constexpr unsigned short kHighestVatRate = 99;
constexpr std::size_t kExemptVatLevel = 2;
constexpr std::size_t kRoundingTender = 8;

struct SectionReader {
    const IniFile& document;
    std::string section;

    template <typename T>
    void operator()(const std::string& key, T& member, const std::type_identity_t<T>& defaultValue) const
    {
        if constexpr (std::same_as<T, std::string>)
            member = getIniValue(document.map, section, key, defaultValue);
        else if constexpr (std::same_as<T, bool>)
            member = document.getBool(section, key, defaultValue);
        else if constexpr (std::same_as<T, unsigned short>)
            member = document.getShort(section, key, defaultValue);
        else
            member = static_cast<T>(document.getInt(section, key, static_cast<int>(defaultValue)));
    }
};

struct SectionWriter {
    IniMap& map;
    std::string section;

    template <typename T>
    void operator()(const std::string& key, const T& member, const auto& /*defaultValue*/) const
    {
        if constexpr (std::is_enum_v<T>)
            setIniValue(map, section, key, static_cast<int>(member));
        else
            setIniValue(map, section, key, member);
    }
};

std::string readProgramFile(std::string_view name, const std::string& defaultText)
{
    const std::string text = platform::readFile(programFile(name)).value_or("");
    return text.empty() ? defaultText : text;
}

void logUnwritten(const std::string& path, std::string_view reason)
{
    LogLocator::get()->log(errc::kFileAccess, fmt::format("Cannot write '{}': {}", path, reason));
}

bool write(const std::string& path, std::string_view text, platform::Access access)
{
    const std::error_code error = platform::replaceFile(path, text, access);
    if (error)
        logUnwritten(path, error.message());
    return !error;
}

bool writeProgramFile(std::string_view name, std::string_view text)
{
    return write(programFile(name), text, platform::Access::Everyone);
}

/// These are set by hand, and a save leaves them as they stand in the file.
void readInstallerKeys(const IniFile& document, Configuration& config)
{
    config.caFile = getIniValue(document.map, "GENERAL", "caFile", "");
    config.secretKey = getIniValue(document.map, "GENERAL", "secretKey", kDefaultSecretKey);
    config.rdm.enabled = document.getBool("RDM", "enabled", false);
    config.rdm.apiUrl = getIniValue(document.map, "RDM", "apiUrl", "");
}

void readSecrets(const IniMap& map, Configuration& config)
{
    config.eet.password =
        decodeStoredSecret(getIniValue(map, "EET", "password", kDefaultStoredPassword), config.secretKey);
    config.email.pass = decodeStoredSecret(getIniValue(map, "EMAIL", "pass", ""), config.secretKey);
}

Handshake readHandshake(const IniFile& document)
{
    if (document.getBool("PRINTER", "comFlowRts", true))
        return Handshake::RtsCts;
    return document.getBool("PRINTER", "comFlowDtr", false) ? Handshake::DtrDsr : Handshake::None;
}

void readPeers(const IniFile& document, TcpListenerConfig& listener)
{
    for (int i = 0;; ++i) {
        const std::string address = getIniValue(document.map, kPeersSection, fmt::format("Address{}", i), "");
        if (address.empty())
            return;
        listener.addPeer(address, document.getBool(kPeersSection, fmt::format("Allowed{}", i), true));
    }
}

void writePeers(IniMap& map, const TcpListenerConfig& listener)
{
    map.erase(kPeersSection);
    int i = 0;
    for (const auto& [address, allowed] : listener.peers) {
        setIniValue(map, kPeersSection, fmt::format("Address{}", i), address);
        setIniValue(map, kPeersSection, fmt::format("Allowed{}", i++), allowed);
    }
}

void capRates(auto& rates)
{
    for (unsigned short& rate : rates)
        rate = std::min(rate, kHighestVatRate);
}

/// What holds whatever the file says.
void enforceRules(Configuration& config)
{
    config.roundUse = true;
    if (config.tender[kRoundingTender].empty())
        config.tender[kRoundingTender] = "Zaokrúhlenie:"_cp1250;

    capRates(config.vatRates);
    capRates(config.newVatRates);
    config.vatRates[kExemptVatLevel] = 0;

    config.paths.infoPath = withoutTrailingSeparator(config.paths.infoPath);
    config.paths.outPath = withoutTrailingSeparator(config.paths.outPath);
    config.paths.debugPath = config.paths.errPath = getExeDirectory();
    config.tcpListener.host = TcpListenerConfig().host;
}

void readSettings(const IniFile& document, Configuration& config)
{
    config_keys::forEach(config, [&](const char* section) { return SectionReader{document, section}; });
    readInstallerKeys(document, config);
    readSecrets(document.map, config);
    readPeers(document, config.tcpListener);
    config.eet.setResponseTimeout(document.getInt("EET", "responseTimeout", kDefaultResponseTimeout));
    config.serial.handshake = readHandshake(document);
    config.header = readProgramFile("header", "");
    config.footer = readProgramFile("footer", kDefaultFooter);
    enforceRules(config);
}

void writeSettings(IniMap& map, const Configuration& config)
{
    config_keys::forEach(config, [&](const char* section) { return SectionWriter{map, section}; });
    writePeers(map, config.tcpListener);
    setIniValue(map, "EET", "responseTimeout", config.eet.responseTimeout());
    setIniValue(map, "EET", "password", encodeStoredSecret(config.eet.password, config.secretKey));
    setIniValue(map, "EMAIL", "pass", encodeStoredSecret(config.email.pass, config.secretKey));
    setIniValue(map, "PRINTER", "comFlowRts", config.serial.handshake == Handshake::RtsCts);
    setIniValue(map, "PRINTER", "comFlowDtr", config.serial.handshake == Handshake::DtrDsr);
    setIniValue(map, "PATHS", "debugPath", config.paths.debugPath);
    setIniValue(map, "PATHS", "errPath", config.paths.errPath);
}

}  // namespace

bool FileConfigStorage::load(Configuration& config)
{
    const std::lock_guard lock(mutex_);
    const auto text = platform::readFile(path_);
    isUnread_ = !text && fileExists(path_);
    if (text)
        document_.parse(*text);
    readSettings(document_, config);
    return text.has_value();
}

bool FileConfigStorage::save(const Configuration& config)
{
    const std::lock_guard lock(mutex_);
    // Replacing a file takes no right to the file itself, so another user's run would bury it under the defaults.
    if (isUnread_) {
        logUnwritten(path_, "It holds settings that could not be read");
        return false;
    }
    writeSettings(document_.map, config);
    return write(path_, iniText(document_.map), platform::Access::OwnerOnly) &&
           writeProgramFile("header", config.header) && writeProgramFile("footer", config.footer);
}

bool loadConfiguration()
{
    return configurationLocator(std::make_shared<FileConfigStorage>(programFile("config.ini"))).load();
}

}  // namespace nolta
