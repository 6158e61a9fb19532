#pragma once

#include "ekasa/client/registration_result.h"

namespace nolta::qm3100::bll {

/// What one sending's answer settles of a receipt that has left the till under its number. Every road that sends a
/// receipt (the live one, the start's own sending and the later sending of an offline one) asks this alone, so that a
/// number is given up in one place and on one ground.
enum class Verdict {
    Registered,  ///< eKasa holds it under the answer's Id.
    Offline,     ///< eKasa was not reached, or cannot take it now: it goes out later under its number.
    Refused,     ///< eKasa itself refused this very request. Only this frees the number for another document.
    InDoubt,     ///< Anything else. eKasa may hold it, so it keeps its number and is asked again.
};

Verdict verdictOn(const EKasa::RegistrationResult& result);

}  // namespace nolta::qm3100::bll
