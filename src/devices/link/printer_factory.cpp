#include "devices/fiscal/fiscal_2100.h"
#include "devices/fiscal/fiscal_3100.h"
#include "devices/link/com_printer.h"
#include "devices/link/printer.h"
#include "devices/link/tcp_printer.h"
#include "foundation/errors.h"
#include "platform/code_page.h"

namespace nolta::qm3100::dal {

namespace {

std::unique_ptr<IPrinter> makeTransport(const PrinterConfig* settings)
{
    if (const auto* serial = dynamic_cast<const ComPrinterConfig*>(settings))
        return std::make_unique<ComPrinter>(*serial);
    if (const auto* tcp = dynamic_cast<const TcpPrinterConfig*>(settings))
        return std::make_unique<TcpPrinter>(*tcp);
    return nullptr;
}

/// A printer that cannot be reached is as unknown as one that does not answer.
PrinterModel identify(IPrinter& printer)
{
    try {
        return printer.getModel(true);
    } catch (const FmException& error) {
        if (error.code() != errc::kPrinterSilent)
            throw;
        return PrinterModel::Unknown;
    }
}

std::unique_ptr<IFiscal> makeFiscal(IPrinter& printer)
{
    switch (identify(printer)) {
    case PrinterModel::Px2100:
        return std::make_unique<Fiscal2100>(printer);
    case PrinterModel::Px3100:
        return std::make_unique<Fiscal3100>(printer);
    default:
        throw FmException(errc::kVersionUnreadable, "Nepodarilo sa načítať verziu tlačiarne"_cp1250);
    }
}

}  // namespace

std::unique_ptr<IPrinter> makePrinter(const PrinterConfig* settings, CHDU::SilenceWatch* watch)
{
    std::unique_ptr<IPrinter> printer = makeTransport(settings);
    if (!printer)
        return nullptr;
    printer->chdu().watchSilence(watch);
    printer->fiscal_ = makeFiscal(*printer);
    if (printer->fiscal().checkState() == be::PrinterStatus::Ready)
        printer->fiscal().afterConnect();
    return printer;
}

}  // namespace nolta::qm3100::dal
