#pragma once

#include <optional>
#include <string>
#include <string_view>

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

/// What is known of a receipt that was under way when the program ended, and that stands in the CHDU.
struct StandingDocument {
    enum class Sale { AlreadyBooked, BookedNow, Missing };

    std::string number;
    std::string uid;  ///< In UTF-8. Empty while it waits to be sent.
    Sale sale = Sale::Missing;
    std::optional<bool> isPrinted;  ///< Nothing when the CHDU did not say.
};

/// Of a document that was under way when the program ended, and of which nothing more is known. `number` may be empty.
std::string interruptionNotice(std::string_view number);
std::string interruptionNotice(const StandingDocument& document);

}  // namespace nolta::qm3100::bll
