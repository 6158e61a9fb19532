#pragma once

#include <functional>
#include <string>

namespace nolta::qm3100::bll {

class NoltaModel;

/// The host's part in start-up. Each may be empty.
struct StartUpSteps {
    std::function<void(const std::string& caption)> showStep;
    std::function<void()> checkAuthData;
};

/// Connects the printer, tells of the documents that were under way when the program ended and, for the PX2100
/// family, writes the CHDU records that wait, looks at the certificate and sends what is still offline.
/// Failures go to the user interface. The host then calls `NoltaModel::endStartUp`.
void startUp(NoltaModel& model, const StartUpSteps& steps = {});

/// The operator's "connect printer": reopens a printer that is not ready, writes the CHDU records that wait, and
/// takes it that the operator has checked what the till could not. Raises -510 for a printer that is merely busy.
void ensurePrinterConnected(NoltaModel& model);

}  // namespace nolta::qm3100::bll
