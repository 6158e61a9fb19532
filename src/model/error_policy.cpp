/*
 * Maps an error to the host's reaction and to the operator's text, testing fatality before code or
 * device.
 */
#include "model/error_policy.h"

#include "foundation/lang.h"

namespace nolta::qm3100::bll {

ErrorReaction reactionTo(const FmException& error)
{
    // Comes first, so a fatal device error ends the program instead of merely stopping intake.
    if (error.isFatal())
        return error.code() == errc::kTerminateFile ? ErrorReaction::EndSilently : ErrorReaction::ShowAndEnd;
    if (error.code() == errc::kStateUnreadable)
        return ErrorReaction::OfferNewReading;
    return error.isDeviceError() ? ErrorReaction::ShowAndStop : ErrorReaction::ShowAndGoOn;
}

bool needsAttention(const FmException& error)
{
    return error.isDeviceError() || error.code() == errc::kPrinterNotReady;
}

std::string operatorText(const FmException& error)
{
    // Fatal errors skip the lookup and show what().
    const std::string translated = error.isFatal() ? "" : Lang::errorText(error.code());
    return translated.empty() ? error.what() : translated + error.notes();
}

}  // namespace nolta::qm3100::bll
