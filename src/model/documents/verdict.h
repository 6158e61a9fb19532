#pragma once

#include "ekasa/client/registration_result.h"
#include "intake/receipt.h"

namespace nolta::qm3100::bll {

/// What the sendings of a receipt that has left the till under its number settle so far. Every road that sends a
/// receipt (the live one, the start's own sending and the later sending of an offline one) asks this alone, so that a
/// number is given up in one place and on one ground: only when no sending of the document can have been registered.
enum class Verdict {
    Registered,  ///< eKasa holds it under the answer's Id.
    Offline,     ///< eKasa was not reached, or cannot take it now: it goes out later under its number.
    Refused,     ///< eKasa itself refused every sending of it. Only this frees the number for another document.
    /// eKasa refused this very request, but an earlier sending may have been registered, and a refusal cannot undo
    /// that: it keeps its number, and nobody may send its sale again.
    RefusedAfterDoubt,
    InDoubt,  ///< Anything else. eKasa may hold it, so it keeps its number and is asked again.
};

/// Decides from the latest answer and from what the earlier sendings left open, as `document.ekasaResponse()` tells
/// both.
Verdict verdictOn(const EKasa::RegistrationResult& result);

/// Whether eKasa may hold the document after the sendings that `result` tells of. Asked before each further sending,
/// whose own answer will not tell it.
bool mayBeRegistered(const EKasa::RegistrationResult& result);

/// Makes the latest sending one of the earlier ones, before the next leaves. A location takes no number, and each of
/// its sendings counts alone.
void countLatestSending(be::Receipt& document);

}  // namespace nolta::qm3100::bll
