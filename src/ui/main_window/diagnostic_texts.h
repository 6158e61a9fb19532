#pragma once

#include <string>

// Texts for a service technician, in code page 1250. Broken JSON raises `std::runtime_error`.

namespace nolta::qm3100::ui {

/// From a PX3100's description of its CHDU.
std::string chduStateText(const std::string& json);

struct PrinterStatusText {
    std::string text;
    bool isWarning = false;  ///< The printer is offline or busy.
};

/// From `NoltaModel::realTimeStatusJson`.
PrinterStatusText realTimeStatusText(const std::string& json);

/// Every session here counts as a local login, which has a user but no client.
std::string remoteClientText();

}  // namespace nolta::qm3100::ui
