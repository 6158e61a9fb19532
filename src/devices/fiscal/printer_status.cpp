#include "devices/fiscal/printer_status.h"

#include <map>

#include "platform/code_page.h"

namespace nolta::qm3100::be {

std::string printerStatusText(PrinterStatus status)
{
    using enum PrinterStatus;
    static const std::map<PrinterStatus, std::string> printerStatusTexts = {
        {NeedsService, "Zavolajte servis"},
        {DailyClosureDue, "Vykonajte DU"},
        {AwaitsConfirmation, "Stlačte 'Potvrďiť'"_cp1250},
        {ReceiptOpen, "Rozpracovaný bloček"_cp1250},
        {PrinterError, "Chyba tlačiarne"_cp1250},
        {DisplayError, "Chyba displeja"},
        {Busy, "Tlačiareň je zaneprázdnená"_cp1250},
        {NotResponding, "Tlačiareň neodpovedá"_cp1250},
        {ChduFull, "CHDU je zaplnené"_cp1250},
        {ChduError, "Chyba CHDU"},
        {DailyClosureDone, "DU už bola vykonaná"_cp1250},
        {InfoQueryFailed, "Chyba pri odosielaní info sekvencie"_cp1250},
        {InfoReadFailed, "Chyba pri čítaní info"_cp1250},
        {Ready, "TEST PRESIEL BEZ CHYBY"},
        {CommunicationError, "Chyba v komunikacii s tlačiarňou"_cp1250},
        {VaultNotOpen, "Chyba pri otváraní kryptovaného kanála"_cp1250},
        {NotConfigured, "Tlačiareň nie je nakonfigurovaná"_cp1250},
    };
    return printerStatusTexts.at(status);
}

}  // namespace nolta::qm3100::be
