#include "devices/fiscal/fiscal_2100.h"

#include "devices/fiscal/document_record.h"
#include "devices/link/printer.h"
#include "foundation/constants.h"
#include "foundation/errors.h"
#include "intake/receipt.h"
#include "platform/code_page.h"

namespace nolta::qm3100::dal {
namespace {

using be::PrinterStatus;

constexpr char kChduIdle = '0';
constexpr std::int16_t kRawStatusReady = 0x0001;
constexpr std::int16_t kRawStatusBusy = 0x1001;
constexpr int kCustomDrawer = 4;

std::string_view drawerSequence(int kind, std::string_view customSequence)
{
    if (kind == kCustomDrawer) {
        if (customSequence.empty())
            throw FmException(errc::kUnexpected,
                              "Zásuvka sa nedá otvoriť: pre zásuvku \"Zadané ručne\" nie je zadaná "
                              "sekvencia. Zadajte ju v nastaveniach (Otvorenie zásuvky) alebo "
                              "zvoľte inú zásuvku."_cp1250);
        return customSequence;
    }
    const auto entry = kDrawerSequences.find(kind);
    if (entry == kDrawerSequences.end())
        throw FmException(errc::kUnexpected, "Zásuvka sa nedá otvoriť: zásuvku druhu "_cp1250 + std::to_string(kind) +
                                                 " program nepozná."_cp1250);
    return entry->second;
}

}  // namespace

std::string Fiscal2100::printReceipt(const be::Receipt& receipt)
{
    if (!receipt.sequence.isNonReceipt())
        info_ = recordOfReceipt(receipt);
    return {};
}

PrinterStatus Fiscal2100::checkState()
{
    if (status(nullptr) == PrinterStatus::Ready)
        ensureVaultOpen();
    return state();
}

PrinterStatus Fiscal2100::status(std::int16_t* rawStatus)
{
    const CHDU::Info chdu = printer().chdu().readInfo(true);
    if (!chdu.isValid())
        return remember(PrinterStatus::CommunicationError);

    const bool idle = chdu.status == kChduIdle;
    if (rawStatus != nullptr)
        *rawStatus = idle ? kRawStatusReady : kRawStatusBusy;
    return remember(idle ? PrinterStatus::Ready : PrinterStatus::Busy);
}

void Fiscal2100::openDrawer(int kind, std::string_view customSequence)
{
    printer().chdu().writeBT(drawerSequence(kind, customSequence));
}

void Fiscal2100::afterConnect()
{
    if (ensureVaultOpen())
        printer().chdu().writeBT(printer().initSequence());
}

int Fiscal2100::model() const
{
    return static_cast<int>(PrinterModel::Px2100);
}

bool Fiscal2100::ensureVaultOpen()
{
    CHDU::Vault& vault = printer().chdu().vault();
    if (vault.isReady() || vault.open())
        return true;
    remember(PrinterStatus::VaultNotOpen);
    return false;
}

}  // namespace nolta::qm3100::dal
