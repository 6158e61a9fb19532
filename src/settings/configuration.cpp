#include "settings/configuration.h"

#include "foundation/text.h"
#include "platform/code_page.h"

namespace nolta {
namespace {

constexpr int kFallbackTimeout = 4000;
constexpr std::size_t kLongestTenderLabel = 20;

template <typename Config, typename Link>
std::unique_ptr<PrinterConfig> combine(const PrinterConfig& common, const Link& link)
{
    auto config = std::make_unique<Config>();
    config->assignCommon(common);
    static_cast<Link&>(*config) = link;
    return config;
}

}  // namespace

void EetSettings::setResponseTimeout(int milliseconds)
{
    const bool isValid = milliseconds >= kShortestTimeout && milliseconds <= kLongestTimeout;
    responseTimeout_ = isValid ? milliseconds : kFallbackTimeout;
}

bool Configuration::load()
{
    return storage && storage->load(*this);
}

bool Configuration::save() const
{
    return storage && storage->save(*this);
}

std::string Configuration::saveProblem() const
{
    return storage ? storage->problem() : "";
}

std::string Configuration::changeRefusal() const
{
    const std::string problem = saveProblem();
    return problem.empty() ? "" : "Nastavenie sa nezmenilo, lebo by sa nedalo uložiť. "_cp1250 + problem;
}

std::string Configuration::saveFailure() const
{
    return storage ? storage->saveFailure() : "";
}

std::unique_ptr<PrinterConfig> Configuration::printerConfig() const
{
    switch (printerType) {
    case PrinterType::Serial:
        return combine<ComPrinterConfig>(printer, serial);
    case PrinterType::Tcp:
        return combine<TcpPrinterConfig>(printer, tcp);
    default:
        return nullptr;
    }
}

ListenerConfig* Configuration::listenerConfig()
{
    ListenerConfig* chosen = nullptr;
    if (listenerType == ListenerType::Folder)
        chosen = &timerListener;
    else if (listenerType == ListenerType::Tcp)
        chosen = &tcpListener;
    if (chosen)
        chosen->deas = deas;
    return chosen;
}

std::map<int, std::string> Configuration::tenderLabels() const
{
    std::map<int, std::string> labels;
    int key = '1';
    for (const std::string& label : tender)
        labels[key++] = ansiToCp852(label).substr(0, kLongestTenderLabel);
    return labels;
}

Configuration& configurationLocator(std::shared_ptr<IConfigStorage> storage)
{
    static Configuration config;
    if (storage)
        config.storage = std::move(storage);
    return config;
}

}  // namespace nolta
