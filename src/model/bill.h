#pragma once

#include <functional>
#include <memory>
#include <string>

#include "intake/bill_loader.h"
#include "intake/receipt.h"
#include "model/errors.h"
#include "platform/message_channel.h"

namespace nolta::qm3100::bll {

/// One job in the hands of the bill worker, and what has become of it.
struct Bill {
    enum class Origin { Listener, PosMessage, Operator };

    /// Why a bill that does not stand has failed.
    const FmException& failure() const { return errors.first(); }

    /// A job too faulty to be read, or that could not be taken at all, counts as a document: the POS may take it for
    /// one.
    bool isDocument() const
    {
        return receipt ? receipt->kind() != be::JobKind::Command : loader->hasData() || loader->isRefused();
    }

    std::unique_ptr<dal::IBillLoader> loader;
    Origin origin = Origin::Listener;
    platform::WindowHandle resultWindow = platform::kNoWindow;
    std::unique_ptr<be::Receipt> receipt;  ///< Null until the job has been read.
    std::string answer;                    ///< To a command, before it is shaped for the wire.

    /// The job has taken effect for good. Whatever goes wrong from here on, the POS must not send it again.
    bool stands = false;
    Errors errors;
    /// For the operator, with the errors, once the POS has its answer.
    std::string warning;

    /// Called on the main thread once the bill has ended, with `stands`.
    std::function<void(bool)> onEnd;
};

}  // namespace nolta::qm3100::bll
