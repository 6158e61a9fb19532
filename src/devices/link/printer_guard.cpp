#include "devices/link/printer_guard.h"

#include "devices/link/printer.h"
#include "foundation/errors.h"

namespace nolta::qm3100::dal {

namespace {

constexpr short kGuardCannotConnect = -1235;
constexpr int kConnectAttempts = 3;

void connectWithRetries(IPrinter& printer)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return printer.connect();
        } catch (const FmException&) {
            if (attempt == kConnectAttempts)
                throw FmException(kGuardCannotConnect, "PrinterGuard prn->connect()");
        }
    }
}

}  // namespace

void PrinterLock::enter()
{
    mutex_.lock();
    ++depth_;
}

void PrinterLock::leave()
{
    --depth_;
    mutex_.unlock();
}

PrinterGuard::PrinterGuard(IPrinter* printer) : printer_(printer)
{
    if (!printer_)
        return;
    printer_->lock().enter();
    try {
        if (ownsConnection())
            connectWithRetries(*printer_);
    } catch (...) {
        printer_->lock().leave();
        throw;
    }
}

PrinterGuard::~PrinterGuard()
{
    if (!printer_)
        return;
    if (ownsConnection())
        printer_->disconnect();
    printer_->lock().leave();
}

bool PrinterGuard::ownsConnection() const
{
    return printer_->lock().isOutermost() && printer_->config().releaseSocket;
}

}  // namespace nolta::qm3100::dal
