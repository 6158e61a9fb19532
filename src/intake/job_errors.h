#pragma once

#include "foundation/errors.h"
#include "platform/code_page.h"

namespace nolta {

inline constexpr short kRepeatedSequence = -508;

/// Refuses a job that holds a sequence where none may be.
[[noreturn]] inline void refuseSequence()
{
    throw FmException(errc::kForbiddenSequence, "Nepovolená sekvencia v doklade"_cp1250);
}

}  // namespace nolta
