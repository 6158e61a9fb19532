#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "simulators/printer/chdu_journal.h"

namespace sim {

class Chdu;
class ChduVault;
class DeviceTurn;

/// The header of a CHDU request, and the exchange that it opens.
class ChduPacket {
public:
    static constexpr std::size_t kSizeAfterPrefix = 20;

    /// `header` is what follows ESC '#'.
    explicit ChduPacket(std::string_view header);

    std::string name() const;
    const ChduRecord& request() const { return request_; }

    /// Without a vault, the data of all commands travel in the clear.
    void serve(DeviceTurn& turn, Chdu& chdu, ChduVault* vault) const;

private:
    ChduStatus check() const;
    void serveRead(DeviceTurn& turn, const Chdu& chdu, ChduVault* vault) const;
    void serveWrite(DeviceTurn& turn, Chdu& chdu, ChduVault* vault) const;
    std::optional<std::string> receiveInTheClear(DeviceTurn& turn) const;

    char access_;
    ChduRecord request_;
    std::uint32_t lengthField_;
    bool checksumMatches_;
};

}  // namespace sim
