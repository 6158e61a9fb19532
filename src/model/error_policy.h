#pragma once

#include <string>

#include "foundation/errors.h"

namespace nolta::qm3100::bll {

/// What the host of the model does about a reported error.
enum class ErrorReaction {
    EndSilently,      ///< The program was asked to end.
    ShowAndEnd,       ///< It cannot go on.
    OfferNewReading,  ///< The printer's record could not be read: read it again, or else stop listening.
    ShowAndStop,      ///< No bill is taken until the operator has connected the printer.
    ShowAndGoOn,
};

ErrorReaction reactionTo(const FmException& error);

/// Whether the operator should see to the printer.
bool needsAttention(const FmException& error);

/// The language's text for the code with the error's notes, or else the error's own text.
std::string operatorText(const FmException& error);

}  // namespace nolta::qm3100::bll
