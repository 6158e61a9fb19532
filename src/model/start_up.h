#pragma once

#include <functional>
#include <string>

namespace nolta::qm3100::bll {

class NoltaModel;

/// The host's part in start-up. Each may be empty.
struct StartUpSteps {
    std::function<void(const std::string& caption)> showStep;
    std::function<void()> checkAuthData;
    /// The record of the last document is settled, and a POS that asks for it is answered from here on, also while the
    /// start waits for the operator.
    std::function<void()> recordSettled;
};

/// Connects the printer, tells of the documents that were under way when the program ended and, for the PX2100
/// family, writes the CHDU records that wait, looks at the certificate and sends what is still offline.
/// Failures go to the user interface. The host then calls `NoltaModel::endStartUp`.
void startUp(NoltaModel& model, const StartUpSteps& steps = {});

/// "Connect printer", the operator's or the POS's: reopens a printer that is not ready and writes the CHDU records that
/// wait. Raises -510 for a printer that is merely busy. A CHDU that leaves one request unanswered is asked nothing
/// more, and a POS that asks for its last document meanwhile is answered as ever. Main thread.
void ensurePrinterConnected(NoltaModel& model);

/// The operator's own "connect printer" at the till: while no receipt takes a number because nothing on the disk tells
/// whether eKasa holds it, asks the operator whether eKasa has been checked for that very number, and lets receipts
/// take numbers again on Yes. Raises nothing.
void askOperatorToReleaseNumbers(NoltaModel& model);

}  // namespace nolta::qm3100::bll
