#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "simulators/printer/chdu_crypto.h"

namespace sim {

class DeviceTurn;

/// The CHDU's end of the encrypted channel. Only `isOpen` may be called from another thread than the printer's.
class ChduVault {
public:
    ChduVault();

    bool isOpen() const { return open_; }
    void close();

    void serveOpen(DeviceTurn& turn);
    void serveStatus(DeviceTurn& turn) const;
    void serveSign(DeviceTurn& turn, std::string_view block) const;

    /// The payload of a write. An upload that the vault refuses ends the exchange.
    std::string receiveData(DeviceTurn& turn);
    void sendData(DeviceTurn& turn, std::string data);

private:
    struct Session {
        explicit Session(std::string_view secret);

        CbcChain encrypt;
        CbcChain decrypt;
    };

    std::optional<std::string> receiveChunk(DeviceTurn& turn, std::size_t size, bool damaged);

    const ChduKey& key_;
    std::atomic<bool> open_ = false;
    Session session_;
};

}  // namespace sim
