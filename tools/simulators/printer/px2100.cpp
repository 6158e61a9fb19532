#include "simulators/printer/px2100.h"

#include "simulators/printer/chdu_vault.h"
#include "simulators/printer/device_turn.h"
#include "simulators/printer/wire.h"

namespace sim {
namespace {

constexpr char kOpenVault = '\x8A';
constexpr char kCloseVault = '\x8B';
constexpr char kVaultStatus = 'o';
constexpr char kSign = '\xAB';
constexpr std::size_t kSignatureBlockSize = 256;

}  // namespace

Px2100::Px2100(PrinterLink link) : Printer(link), vault_(std::make_unique<ChduVault>())
{
    switchOn();
}

Px2100::~Px2100()
{
    switchOff();
}

bool Px2100::vaultIsOpen() const
{
    return vault_->isOpen();
}

std::string Px2100::publicKeyPem() const
{
    return ChduKey::shared().publicPem();
}

bool Px2100::hasSigned(std::string_view text, std::string_view signature) const
{
    return ChduKey::shared().verify(text, signature);
}

void Px2100::serve(char letter, DeviceLine& line)
{
    if (letter == 'i') {
        run({"ESC i"}, [](DeviceTurn& turn) {
            turn.answer(turn.fault(PrinterFault::Refuse) ? std::string(1, wire::kNak) : std::string(Chdu::kModel));
        });
    } else if (letter != '#') {
        run({std::string("ESC ") + letter}, [](DeviceTurn& turn) { turn.complain("print data outside a packet"); });
    } else if (line.peek(1) == "V") {
        serveVaultRequest(line);
    } else {
        serveChduPacket(vault_.get());
    }
}

void Px2100::losePower()
{
    vault_->close();
}

void Px2100::serveVaultRequest(DeviceLine& line)
{
    switch (line.read(2).back()) {
    case kOpenVault:
        return run({"V open"}, [&](DeviceTurn& turn) { vault_->serveOpen(turn); });
    case kVaultStatus:
        return run({"V status"}, [&](DeviceTurn& turn) { vault_->serveStatus(turn); });
    case kCloseVault:
        return run({"V close"}, [&](DeviceTurn& turn) {
            vault_->close();
            turn.reach(PrinterFault::AfterActing);
        });
    case kSign: {
        const std::string block = line.read(kSignatureBlockSize);
        return run({"V sign"}, [&](DeviceTurn& turn) { vault_->serveSign(turn, block); });
    }
    default:
        return run({"V ?"}, [](DeviceTurn& turn) { turn.complain("no such request"); });
    }
}

}  // namespace sim
