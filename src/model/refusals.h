#pragma once

#include "devices/fiscal/printer_status.h"
#include "foundation/errors.h"

// The errors that more than one of the model's operations raise.

namespace nolta::qm3100::bll {

/// -510, with the status in words.
FmException printerNotReady(be::PrinterStatus status);

/// Raises that error unless the status is `Ready`.
void requireReady(be::PrinterStatus status);

FmException printerBusy();
FmException wrongClock();
FmException chduHoldsErrorReceipt();

}  // namespace nolta::qm3100::bll
