#pragma once

#include <chrono>
#include <limits>
#include <string>

namespace sim {

enum class PrinterCondition { Ready, Busy, OutOfPaper };

/// Something that goes wrong in an exchange, that is one request of the host with all that answers it.
///
///     printer.inject({.kind = PrinterFault::Drop, .moment = PrinterFault::AfterActing, .at = "W XO"});
struct PrinterFault {
    enum Kind {
        Refuse,      ///< Answers NAK with `status`. A PX3100 rejects a document with `errorCode`.
        Corrupt,     ///< A checksum does not match, in whichever direction the data go; else the reply is garbled.
        Split,       ///< Every reply arrives in three pieces, `delay` apart.
        Delay,       ///< The reply comes `delay` late.
        Late,        ///< The reply comes only when the host has given up on it and sends something else.
        Truncate,    ///< Only the first half of the last reply arrives.
        Silence,     ///< No reply comes.
        Drop,        ///< The connection is closed, or the serial adapter is pulled and plugged in again.
        Replace,     ///< The reply is `reply`; for a CHDU read that is the data block, with a good checksum.
        Busy,        ///< The printer is busy for this exchange.
        OutOfPaper,  ///< The printer has no paper for this exchange.
    };

    /// Whether the request has taken effect when the fault strikes. In a transfer of several vault chunks, Corrupt
    /// hits the first chunk with BeforeActing and the last with AfterActing; damaged data never take effect.
    enum Moment { BeforeActing, AfterActing };

    static constexpr int kAlways = std::numeric_limits<int>::max();

    Kind kind = Silence;
    Moment moment = BeforeActing;
    std::string at{};  ///< Hits only exchanges whose name (see PrinterExchange) begins with this.
    int skip = 0;      ///< How many such exchanges go well first, counted from the injection.
    int times = 1;     ///< How many are then hit.
    int status = 0x4543;
    int errorCode = -510;
    std::chrono::milliseconds delay{20};
    std::string reply{};
};

}  // namespace sim
