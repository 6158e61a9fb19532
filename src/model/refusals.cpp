/*
 * Builds errors that pair a code with a text; only `requireReady` throws one itself, the others
 * leave that to the caller.
 */
#include "model/refusals.h"

#include "platform/code_page.h"

namespace nolta::qm3100::bll {

FmException printerNotReady(be::PrinterStatus status)
{
    return {errc::kPrinterNotReady, be::printerStatusText(status)};
}

void requireReady(be::PrinterStatus status)
{
    if (status != be::PrinterStatus::Ready)
        throw printerNotReady(status);
}

FmException printerBusy()
{
    // Shares its code with `printerNotReady`, so only the text tells the two apart.
    return {errc::kPrinterNotReady, "Printer is busy"};
}

FmException wrongClock()
{
    return {errc::kWrongClock, "Nastavte správny dátum na počítači"_cp1250};
}

FmException chduHoldsErrorReceipt()
{
    return {errc::kChduHoldsErrorReceipt, "CHDU obsahuje chybový bloček"_cp1250};
}

}  // namespace nolta::qm3100::bll
