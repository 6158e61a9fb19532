#pragma once

#include <string>

namespace nolta::qm3100::be {

/// The condition of a printer. The numbers appear in the log and in error reports.
enum class PrinterStatus {
    NeedsService = 0,
    DailyClosureDue = 1,
    AwaitsConfirmation = 2,
    ReceiptOpen = 3,
    PrinterError = 4,
    DisplayError = 5,
    Busy = 6,
    NotResponding = 7,
    ChduFull = 8,
    ChduError = 9,
    DailyClosureDone = 10,
    InfoQueryFailed = 11,
    InfoReadFailed = 12,
    Ready = 13,
    CommunicationError = 14,
    VaultNotOpen = 15,
    NotConfigured = 16,
};

/// What the operator is told about a status, in code page 1250.
std::string printerStatusText(PrinterStatus status);

}  // namespace nolta::qm3100::be
