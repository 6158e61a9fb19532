#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "devices/fiscal/fiscal.h"
#include "settings/configuration.h"

namespace nolta::qm3100::dal {

/// A PX3100 registers and stores its own receipts, so jobs are passed on unread and its answers relayed.
class Fiscal3100 final : public IFiscal {
public:
    explicit Fiscal3100(IPrinter& printer) : IFiscal(printer) {}

    /// A document that cannot be sent closes the link, so that the next job does not continue half a document.
    std::string printReceipt(const be::Receipt& receipt) override;
    be::PrinterStatus checkState() override;
    /// The printer knows its own drawer: both arguments are ignored.
    void openDrawer(int kind, std::string_view customSequence) override;
    /// The text is the printer's own 16 lines and ETX; it is empty, with `ok` set, when they were not asked for.
    PrinterInfo printerInfo(bool force) override;
    /// Never throws: a failed exchange is a `CommunicationError`. With `sendDC1` off, nothing is asked.
    be::PrinterStatus status(std::int16_t* rawStatus) override;
    bool printLastDocumentCopy() override;
    int model() const override;
    /// Empty when the printer does not identify itself.
    std::string version() override;
    void afterConnect() override {}

    /// Rates are capped at 99; a level that the printer does not give as a whole number is 0.
    VatRates readVatRates();
    void writeVatRates(const VatRates& rates);
    static constexpr std::array<std::uint16_t, 3> newVatRates() { return {23, 19, 5}; }

    void setTestMode(bool on);
    /// False too when the printer cannot be asked.
    bool isTestMode();

private:
    std::string versionText_;
};

}  // namespace nolta::qm3100::dal
