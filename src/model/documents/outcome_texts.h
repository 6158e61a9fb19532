#pragma once

#include <string>

#include "foundation/errors.h"
#include "intake/receipt.h"

// What the operator is told when a document has not gone the whole way.

namespace nolta::qm3100::bll {

/// The error of a document that the server, or a PX3100, has refused. `reason` is in code page 1250.
FmException rejection(int code, const std::string& reason);
FmException rejection(const be::Receipt& document);

/// "Doklad 25031400007", or "Poloha".
std::string documentName(const be::Receipt& document);

/// Names a document that was sent, and says what is known of its registration, so that nobody sends it again blindly.
std::string registrationNote(const be::Receipt& document);

}  // namespace nolta::qm3100::bll
