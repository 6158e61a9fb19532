#pragma once

#include <mutex>

#include "devices/link/printer.h"
#include "devices/link/printer_guard.h"
#include "model/nolta_model.h"

namespace nolta::qm3100::bll {

/// Holds the model's devices, and keeps the printer's link open, for one operation. Uses nest.
class NoltaModel::PrinterUse {
public:
    explicit PrinterUse(NoltaModel& model) : lock_(model.deviceLock_), guard_(model.printer_.get()) {}

private:
    std::lock_guard<DeviceLock> lock_;
    dal::PrinterGuard guard_;
};

}  // namespace nolta::qm3100::bll
