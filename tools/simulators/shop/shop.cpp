#include "simulators/shop/shop.h"

#include <fmt/format.h>

#include "simulators/printer/device_line.h"
#include "simulators/printer/wire.h"
#include "simulators/tls/openssl_support.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

constexpr unsigned char kSecretKey[] = {0x53, 0x69, 0x6D, 0x75, 0x6C, 0x61, 0x74, 0x65};

std::unique_ptr<Printer> makePrinter(const ShopOptions& options)
{
    if (options.printer == PrinterFamily::Px2100)
        return std::make_unique<Px2100>(options.link);
    return std::make_unique<Px3100>(options.link);
}

std::string receiptHeader(const IdentityOptions& identity)
{
    const std::string vatLine = identity.vatPayer ? fmt::format("IČ DPH: SK{}\r\n", identity.dic) : "";
    const std::string header = fmt::format(
        "Potraviny Ľubica\r\nŽltý kôň s.r.o.\r\nHlavná 345/12\r\n01001 Žilina\r\nIČO: {}\r\nDIČ: {}\r\n{}KP: {}\r\n",
        identity.ico, identity.dic, vatLine, identity.cashRegisterCode);
    return recode(header, "UTF-8", "CP852");
}

void importIdentity(Chdu& chdu, const TestIdentity& identity, const IdentityOptions& options)
{
    chdu.setUserRecord("UI", identity.identityXml);
    chdu.setUserRecord("UC", identity.keyStoreBase64);
    chdu.setUserRecord("UA", identity.authenticationXml);
    chdu.setUserRecord("UT", receiptHeader(options));
}

/// As "config.ini" keeps a password: each character shifted by the key and followed by a byte that means nothing.
std::string storedSecret(std::string_view password)
{
    std::string bytes;
    for (const char character : recode(password, "UTF-8", "CP1250")) {
        bytes += static_cast<char>(character + kSecretKey[bytes.size() / 2 % std::size(kSecretKey)]);
        bytes += '*';
    }
    return toBase64(bytes);
}

std::string iniText(const IniSettings& settings)
{
    std::string text;
    for (const auto& [section, values] : settings) {
        text += fmt::format("[{}]\r\n", section);
        for (const auto& [key, value] : values)
            text += fmt::format("{}={}\r\n", key, value);
    }
    return recode(text, "UTF-8", "CP1250");
}

void copyAssets(const fs::path& from, const fs::path& to)
{
    if (from.empty() || fs::equivalent(from, to))
        return;
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path name = entry.path().filename();
        if (name == "assets" || name == "style.ini" || name.extension() == ".lang" || name.extension() == ".vsf")
            fs::copy(entry, to / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

}  // namespace

Shop::Shop(const fs::path& folder, const ShopOptions& options)
    : folder_(fs::weakly_canonical(fs::absolute(folder))),
      identity_(makeTestIdentity(options.identity)),
      listenerPort_(makeTcpLine()),  // Never plugged in: it only holds the port.
      printer_(makePrinter(options))
{
    fs::create_directories(folder_);
    copyAssets(options.assetsFrom, folder_);
    writeFile(folder_ / "ca.pem", server_.caCertificatePem());
    writeFile(folder_ / "config.ini", iniText(settingsFor(options)));
    // It holds passwords, so it is its owner's alone, as the till would make it at its first start.
    fs::permissions(folder_ / "config.ini", fs::perms::owner_read | fs::perms::owner_write);
    if (options.identityInChdu)
        importIdentity(printer_->chdu(), identity_, options.identity);

    if (options.logged) {
        log_.emplace(folder_ / "sim");
        printer_->paper().observe(
            [this](std::string_view bytes, std::string_view text) { log_->addPrintout(bytes, text); });
        server_.setObserver([this](const EkasaRequest& request) { log_->addRequest(request.xml); });
    }
}

Shop::~Shop() = default;

std::uint16_t Shop::listenerPort() const
{
    return listenerPort_->tcpPort();
}

std::string Shop::messageName() const
{
    return fmt::format("RK3100-{:08X}", wire::crc32(folder_.string()));
}

IniSettings Shop::settingsFor(const ShopOptions& options) const
{
    IniSettings settings = options.settings;
    settings["GENERAL"].insert(
        {{"caFile", folder_ / "ca.pem"}, {"secretKey", fmt::format("{:#04x}", fmt::join(kSecretKey, ","))}});
    settings["CONFIG"].insert({"DPH4", "5"});
    settings["EET"].insert({{"password", storedSecret(identity_.password)},
                            {"serverPath", server_.url()},
                            {"serverTestPath", server_.url()}});
    settings["LISTENER"].insert(
        {{"type", options.listener == JobListener::Tcp ? "1" : "0"}, {"tcpPort", std::to_string(listenerPort())}});
    settings["MESSAGES"].insert({{"idMessage", messageName()}, {"idApp", messageName()}});
    settings["PATHS"].insert({"inputPath", jobFile()});
    settings["PRINTER"].insert({"releaseSocket", "0"});
    if (options.link == PrinterLink::Tcp)
        settings["PRINTER"].insert(
            {{"type", "1"}, {"tcpHost", "127.0.0.1"}, {"tcpPort", std::to_string(printer_->tcpPort())}});
    else
        settings["PRINTER"].insert({{"type", "0"}, {"comPort", printer_->serialPort()}});
    return settings;
}

}  // namespace sim
