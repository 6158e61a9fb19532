#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "simulators/printer/printer.h"

namespace sim {

/// A PX2100 behind its CHDU3100. The CHDU starts empty: see Chdu::setUserRecord.
class Px2100 final : public Printer {
public:
    explicit Px2100(PrinterLink link = PrinterLink::Tcp);
    ~Px2100() override;

    /// The session outlives a connection, as it does behind a serial server: only the host's close ends it.
    bool vaultIsOpen() const;
    /// The public half of the key that the CHDU signs with, as PEM.
    std::string publicKeyPem() const;
    /// Whether `signature` is this CHDU's RSA signature (PKCS #1 v1.5, SHA-256) of `text`.
    bool hasSigned(std::string_view text, std::string_view signature) const;

private:
    void serve(char letter, DeviceLine& line) override;
    void losePower() override;
    void serveVaultRequest(DeviceLine& line);

    const std::unique_ptr<ChduVault> vault_;
};

}  // namespace sim
