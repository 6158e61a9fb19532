#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "devices/chdu/handler.h"
#include "intake/receipt.h"

// How documents are written into the CHDU.

namespace nolta::qm3100::bll {

/// The record that keeps a document's request and the server's answer.
enum class RecordKind {
    Registered,  ///< At its first sending.
    Offline,     ///< Still to be sent.
    Resent,      ///< An offline document, now registered.
    Unissued,    ///< A new document that was not registered. It uses up no number.
    Rejected,    ///< An offline document that the server refused. It must be corrected.
};

/// The request, followed by the answer if there is one.
std::string messagesOf(const be::Receipt& document);

/// Writes the record. A failure asks the operator whether to try again, and No raises -1015.
void writeRecord(CHDU::IHandler& chdu, const be::Receipt& document, RecordKind kind);

/// Hands a document's printer text to the CHDU, which keeps it and prints it. A refusal asks the operator whether to
/// try again. Returns whether it was printed.
bool storeInChdu(CHDU::IHandler& chdu, const be::Receipt& receipt, std::string_view printout,
                 std::string_view initSequence, bool testMode);

/// Adds a text to the error receipt with that identifier. Returns whether it was accepted.
bool writeCorrection(CHDU::IHandler& chdu, std::string_view identifier, std::string_view text);

/// A document that was issued and then rejected is waiting. The CHDU remembers only one.
bool hasNumberedErrorReceipt(const CHDU::Info& info);

}  // namespace nolta::qm3100::bll
