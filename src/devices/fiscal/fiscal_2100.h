#pragma once

#include <string>
#include <string_view>

#include "devices/fiscal/fiscal.h"
#include "ekasa/model/chdu_document_filter.h"

namespace nolta::qm3100::dal {

/// A PX2100-family printer, which is reached only through its CHDU. The model registers, stores and prints the
/// documents; this device remembers the last one, reports the CHDU's state and reads stored documents back.
class Fiscal2100 final : public IFiscal {
public:
    /// Names a stored document by its `number` and `calendar`.
    using Bound = EKasa::ChduDocumentFilter::Bound;

    /// What `readDocument` and `readDocumentInfo` return for a document that cannot be read: a lone NAK.
    static constexpr std::string_view kNoDocument = "\x15";

    explicit Fiscal2100(IPrinter& printer) : IFiscal(printer) {}

    /// Prints nothing: makes a document, with the answer that the server gave to it, the last one.
    std::string printReceipt(const be::Receipt& receipt) override;
    /// Also opens the vault, when it is closed.
    be::PrinterStatus checkState() override;
    /// Raises `std::out_of_range` for a kind that has no sequence.
    void openDrawer(int kind, std::string_view customSequence) override;
    /// Until a document has passed through `printReceipt`, the record is rebuilt from the CHDU's last receipt.
    PrinterInfo printerInfo(bool force) override;
    be::PrinterStatus status(std::int16_t* rawStatus) override;
    bool printLastDocumentCopy() override;
    int model() const override;
    std::string version() override { return "20"; }
    void afterConnect() override;

    /// Prints a stored document, marked as a copy and without its eKasa block. Returns whether the CHDU took it.
    bool printDocumentCopy(const Bound& document);
    /// The printer text of a stored document without its eKasa block, or `kNoDocument`.
    std::string readDocument(const Bound& document);
    /// What the CHDU says about a stored document, or `kNoDocument`.
    std::string readDocumentInfo(const Bound& document);

private:
    bool ensureVaultOpen();

    be::FullInfo info_;
};

}  // namespace nolta::qm3100::dal
