#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "devices/link/printer_model.h"
#include "settings/configuration.h"

namespace nolta::qm3100::ui {

/// With that many decimals and a point, of which eight digits are significant; scientific from 10^8 on.
std::string formatAmount(double amount, int digits);

/// Which VAT level each row of the panel shows, counted from 0.
struct PanelLevels {
    static constexpr std::size_t kTaxedRows = 6;

    std::array<std::size_t, kTaxedRows> taxed;
    std::size_t exempt;
};

PanelLevels panelLevels(dal::PrinterModel model);

std::string printerFamilyText(dal::PrinterModel model);

/// Empty unless jobs come over TCP.
std::string listenerText(const Configuration& config);

}  // namespace nolta::qm3100::ui
