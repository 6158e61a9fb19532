#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "devices/fiscal/full_info.h"
#include "devices/fiscal/printer_status.h"

namespace nolta::qm3100::be {
class Receipt;
}

namespace nolta::qm3100::dal {

class IPrinter;

/// What a printer knows about its last document. Use `record` and `text` only when `ok` is set.
struct PrinterInfo {
    be::FullInfo record;
    bool ok = false;
    std::string text;  ///< The information lines for the POS.
};

/// What one printer family understands. The printer link owns its fiscal device and carries its bytes.
/// Nothing here locks: callers hold a `PrinterGuard`. Failures of the link pass through as its exceptions.
class IFiscal {
public:
    IFiscal(const IFiscal&) = delete;
    IFiscal& operator=(const IFiscal&) = delete;
    virtual ~IFiscal() = default;

    /// Carries out one job. Returns the printer's answer to a command; a document has none.
    virtual std::string printReceipt(const be::Receipt& receipt) = 0;

    /// Checks that the printer is present, ready and of the expected kind.
    virtual be::PrinterStatus checkState() = 0;

    /// Opens a cash drawer of the configured kind; kind 4 is opened by the bytes of `customSequence`.
    virtual void openDrawer(int kind, std::string_view customSequence) = 0;

    /// Describes the last document. `force` asks for the information lines even where the settings do not.
    virtual PrinterInfo printerInfo(bool force) = 0;

    /// Asks the printer for its condition. `rawStatus`, unless null, receives the status word for the POS.
    virtual be::PrinterStatus status(std::int16_t* rawStatus) = 0;

    /// Returns whether a copy was printed.
    virtual bool printLastDocumentCopy() = 0;

    /// 1 for the PX2100 family, 2 for a PX3100.
    virtual int model() const = 0;

    virtual std::string version() = 0;

    /// Prepares a printer that `checkState` has found ready on a new connection.
    virtual void afterConnect() = 0;

    /// The condition found by the last check, without asking the printer.
    be::PrinterStatus state() const { return stateCode_; }

protected:
    explicit IFiscal(IPrinter& printer) : printer_(printer) {}

    IPrinter& printer() const { return printer_; }

    /// Makes `status` the state, and returns it.
    be::PrinterStatus remember(be::PrinterStatus status) { return stateCode_ = status; }

private:
    IPrinter& printer_;
    be::PrinterStatus stateCode_ = be::PrinterStatus::CommunicationError;
};

}  // namespace nolta::qm3100::dal
