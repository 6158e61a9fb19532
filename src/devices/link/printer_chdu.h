#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "devices/chdu/handler.h"
#include "devices/link/printer.h"

namespace nolta::qm3100::dal {

/// Exchanges CHDU packets over a printer's link: through the vault where the printer has one, else in the clear.
class IPrinter::PrinterChdu final : public CHDU::IHandler {
public:
    explicit PrinterChdu(IPrinter& printer);

    CHDU::Vault& vault() override { return vault_; }

private:
    CHDU::Response exchange(const CHDU::Packet& packet, int retries) override;
    PrinterModel printerModel() override { return printer_.getModel(); }

    bool openVault();
    CHDU::Response exchangeOnce(const CHDU::Packet& packet);
    CHDU::Response readResponse();
    /// A wait for the CHDU has run out.
    CHDU::Response fallSilent();
    CHDU::Response receiveData(const CHDU::Packet& packet, CHDU::Response acceptance);
    CHDU::Response sendPayload(const CHDU::Packet& packet);
    bool hasVault() const { return printer_.model_ == PrinterModel::Px2100; }

    void vaultWrite(std::string_view bytes);
    std::string vaultRead(std::size_t count);

    IPrinter& printer_;
    CHDU::Vault vault_;
};

}  // namespace nolta::qm3100::dal
