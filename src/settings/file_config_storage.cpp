#include "settings/file_config_storage.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "foundation/constants.h"
#include "foundation/errors.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/folder_contents.h"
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
constexpr int kCustomDrawer = 4;  ///< Opened by `[PRINTER:SEQ] drawer`.
constexpr int kMostDecimals = 9;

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
    std::error_code ignored;
    const std::string text = platform::readRegularFile(programFile(name), IniFile::kMostBytes, ignored).value_or("");
    return text.empty() ? defaultText : text;
}

/// Logs that the file was not saved, and returns the text.
std::string unwritten(const std::string& path, std::string_view reason)
{
    std::string text = "Súbor "_cp1250 + path + " sa nepodarilo uložiť: "_cp1250 + std::string(reason) + ".";
    LogLocator::get()->log(errc::kFileAccess, text);
    return text;
}

/// Why the file was not saved; empty when it was. A file that the operator keeps elsewhere, behind a link, is saved
/// there, so that the link stays true.
std::string write(const std::string& path, std::string_view text, platform::Access access)
{
    const std::error_code error = platform::replaceLinkedFile(path, text, access);
    return error ? unwritten(path, platform::unwrittenBecause(error)) : "";
}

/// The start refuses a file of settings that others may write, so none is written so, whatever the file mode mask.
std::string writeProgramFile(std::string_view name, std::string_view text)
{
    return write(programFile(name), text, platform::Access::OwnerOnly);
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

Configuration defaults()
{
    Configuration config;
    const IniFile none;
    config_keys::forEach(config, [&](const char* section) { return SectionReader{none, section}; });
    return config;
}

/// A value that is none of its key's choices would be kept, saved back and refused at each use, so it gives way to
/// the default, as a value that is not a number does.
void correctChoices(Configuration& config)
{
    const Configuration fallback = defaults();
    const auto choose = [](auto& value, bool isChoice, const auto& defaultValue) {
        if (!isChoice)
            value = defaultValue;
    };
    const int drawer = config.printer.drawerType;
    choose(config.printer.drawerType, kDrawerSequences.contains(drawer) || drawer == kCustomDrawer,
           fallback.printer.drawerType);
    const auto isDecimals = [](int decimals) { return decimals >= 0 && decimals <= kMostDecimals; };
    choose(config.pricePrecision, isDecimals(config.pricePrecision), fallback.pricePrecision);
    choose(config.quantityPrecision, isDecimals(config.quantityPrecision), fallback.quantityPrecision);
    const bool isTender = config.roundTendreIdx >= 0 && std::cmp_less(config.roundTendreIdx, config.tender.size());
    choose(config.roundTendreIdx, isTender, fallback.roundTendreIdx);
}

/// What holds whatever the file says.
void enforceRules(Configuration& config)
{
    correctChoices(config);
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

std::string unreadableBecause(std::error_code reason)
{
    if (reason == std::errc::permission_denied || reason == std::errc::operation_not_permitted)
        return "program nemá právo ho čítať"_cp1250;
    if (reason == std::errc::is_a_directory)
        return "na jeho mieste je priečinok"_cp1250;
    if (reason == platform::notAFile())
        return "na jeho mieste je rúra alebo zariadenie, nie súbor"_cp1250;
    if (reason == std::errc::file_too_large)
        return "je väčší ako "_cp1250 + std::to_string(IniFile::kMostBytes >> 20) + " MB, aký program nezapíše"_cp1250;
    if (reason == std::errc::io_error)
        return "disk ho nevydal celý"_cp1250;
    return reason.message();
}

/// Why a text that was read whole cannot be the whole file that was written; empty when it can. A file cut off
/// mid-way is told by its last line, which is neither a section's name nor a key with its value; a crash while the
/// file was written may also leave it full of zero bytes.
std::string damageOf(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return "obsahuje nulové bajty, aké zostanú po páde počítača počas zápisu"_cp1250;
    const std::string_view last = trimWhitespace(text.substr(text.find_last_of('\n') + 1));
    const bool isWhole =
        last.empty() || (last.starts_with('[') ? last.ends_with(']') : last.find('=') != std::string_view::npos);
    return isWhole ? "" : "končí uprostred riadka \""_cp1250 + std::string(last) + "\"";
}

}  // namespace

bool FileConfigStorage::load(Configuration& config)
{
    const std::lock_guard lock(mutex_);
    std::error_code reason;
    const auto text = platform::readRegularFile(path_, IniFile::kMostBytes, reason);
    problem_.clear();
    if (text) {
        document_.parse(*text);
        if (const std::string damage = damageOf(*text); !damage.empty())
            problem_ = "Súbor "_cp1250 + path_ + " je neúplný: "_cp1250 + damage +
                       ". Program pracuje s tým, čo z neho prečítal, a súbor neprepíše."_cp1250;
    } else if (fileExists(path_)) {
        problem_ = "Súbor "_cp1250 + path_ + " sa nedá prečítať: "_cp1250 + unreadableBecause(reason) +
                   ". Program pracuje s predvolenými nastaveniami a súbor neprepíše."_cp1250;
    }
    if (!problem_.empty()) {
        problem_ += " Opravte ho alebo ho odstráňte a spustite program znova."_cp1250;
        LogLocator::get()->log(errc::kFileAccess, problem_);
    }
    readSettings(document_, config);
    checkPrintFiles();
    return text && problem_.empty();
}

/// The header and the footer are printed on every document, so one that cannot be read is named as the settings are.
void FileConfigStorage::checkPrintFiles()
{
    unreadPrintFiles_.clear();
    printFilesProblem_.clear();
    for (const char* name : {"header", "footer"}) {
        const std::string path = programFile(name);
        std::error_code reason;
        if (platform::readRegularFile(path, IniFile::kMostBytes, reason) || !fileExists(path))
            continue;
        unreadPrintFiles_.insert(name);
        const std::string problem = "Súbor "_cp1250 + path + " sa nedá prečítať: "_cp1250 + unreadableBecause(reason) +
                                    ". Program pracuje, ako keby tam nebol, a súbor neprepíše. Opravte ho alebo ho "
                                    "odstráňte a spustite program znova."_cp1250;
        LogLocator::get()->log(errc::kFileAccess, problem);
        printFilesProblem_ += (printFilesProblem_.empty() ? "" : " ") + problem;
    }
}

std::string FileConfigStorage::problem()
{
    const std::lock_guard lock(mutex_);
    return problem_.empty() || printFilesProblem_.empty() ? problem_ + printFilesProblem_
                                                          : problem_ + " " + printFilesProblem_;
}

bool FileConfigStorage::save(const Configuration& config)
{
    const std::lock_guard lock(mutex_);
    // Replacing a file takes no right to the file itself, so another user's run would bury it under the defaults, and
    // a file cut off would lose for good what an editor could still mend.
    if (!problem_.empty()) {
        failure_ = unwritten(path_, "drží nastavenia, ktoré sa nedali prečítať, a tie by sa stratili"_cp1250);
        return false;
    }
    writeSettings(document_.map, config);
    // A save that fails changes no file: the header and the footer go first, each only where its text is new, and
    // are put back when the settings then cannot be written. What stands in place of one that could not be read stays
    // for the operator to see.
    std::vector<std::pair<std::string, std::optional<std::string>>> replaced;  // Each file with its text before.
    const auto writePrintFile = [&](const char* name, const std::string& text) -> std::string {
        const std::string path = programFile(name);
        std::error_code ignored;
        std::optional<std::string> before = platform::readRegularFile(path, IniFile::kMostBytes, ignored);
        if (unreadPrintFiles_.contains(name) || before == text)
            return "";
        std::string failure = writeProgramFile(name, text);
        if (failure.empty())
            replaced.emplace_back(path, std::move(before));
        return failure;
    };
    failure_ = writePrintFile("header", config.header);
    if (failure_.empty())
        failure_ = writePrintFile("footer", config.footer);
    // The settings hold passwords, so they are their owner's alone.
    if (failure_.empty())
        failure_ = write(path_, iniText(document_.map), platform::Access::Private);
    if (!failure_.empty()) {
        for (const auto& [path, before] : replaced) {
            if (before ? !write(path, *before, platform::Access::OwnerOnly).empty() : !!platform::removeFile(path))
                failure_ +=
                    " Súbor "_cp1250 + path + " už má novú podobu, a program mu nevedel vrátiť tú predošlú."_cp1250;
        }
    }
    return failure_.empty();
}

std::string FileConfigStorage::saveFailure()
{
    const std::lock_guard lock(mutex_);
    return failure_;
}

bool loadConfiguration()
{
    return configurationLocator(std::make_shared<FileConfigStorage>(programFile("config.ini"))).load();
}

std::vector<std::string> requireOwnNamedFiles()
{
    using Use = platform::NamedPath::Use;
    const Configuration& config = configurationLocator();
    std::vector<platform::NamedPath> named;
    if (!config.caFile.empty())  // As a connection finds it.
        named.push_back(
            {platform::pathText(platform::nativePath(getExeDirectory()) / platform::nativePath(config.caFile)),
             Use::Read});
    for (const std::string& program : config.extProg) {
        if (!program.empty())
            named.push_back({program, Use::Read});
    }
    if (config.billCopy)
        named.push_back({config.paths.outPath, Use::Written});
    named.push_back({config.paths.infoPath, Use::Folder});
    named.push_back({platform::pathText(platform::nativePath(config.paths.inputPath).parent_path()), Use::Folder});
    return platform::requireOwnNamedFiles(getExeDirectory(), named);
}

std::string configurationProblem()
{
    const auto storage = std::dynamic_pointer_cast<FileConfigStorage>(configurationLocator().storage);
    return storage ? storage->problem() : "";
}

}  // namespace nolta
