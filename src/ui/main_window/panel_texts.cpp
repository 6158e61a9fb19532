/*
 * Turns amounts, printer models and the listener's settings into what the panels show, without
 * touching a widget.
 */
#include "ui/main_window/panel_texts.h"

#include <cmath>

#include <fmt/core.h>

#include "foundation/numbers.h"
#include "platform/local_address.h"

namespace nolta::qm3100::ui {

std::string formatAmount(double amount, int digits)
{
    constexpr int kSignificantDigits = 8;
    const int wholeDigits = static_cast<int>(formatFixed(std::trunc(std::abs(amount)), 0).size());
    if (wholeDigits > kSignificantDigits)
        return fmt::format("{:.{}E}", amount, kSignificantDigits - 1);

    // Decimals beyond the eighth significant digit are rounded away and shown as zeros: 123456.789
    // with 3 digits has 6 whole ones, so it is rounded to 2 decimals and reads 123456.790.
    const double scale = std::pow(10, std::min(digits, kSignificantDigits - wholeDigits));
    const double rounded = std::round(amount * scale) / scale;
    // A small negative amount rounds to minus zero; the plain 0 keeps its sign out of the text.
    return formatFixed(isZero(rounded) ? 0 : rounded, digits);
}

PanelLevels panelLevels(dal::PrinterModel model)
{
    // The exempt level is number 2 here and number 3 otherwise, and the taxed rows skip it.
    if (model == dal::PrinterModel::Px2100)
        return {.taxed = {0, 1, 3, 4, 5, 6}, .exempt = 2};
    return {.taxed = {0, 1, 2, 4, 5, 6}, .exempt = 3};
}

std::string printerFamilyText(dal::PrinterModel model)
{
    if (model == dal::PrinterModel::Px3100)
        return "PX3100";
    return model == dal::PrinterModel::Px2100 ? "PX3100WIN" : "NO PRINTER";
}

std::string listenerText(const Configuration& config)
{
    if (config.listenerType != ListenerType::Tcp)
        return {};
    return fmt::format("TCP Server: {} : {}", platform::localAddress(), config.tcpListener.port);
}

}  // namespace nolta::qm3100::ui
