#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "devices/chdu/handler.h"
#include "intake/receipt.h"

// How documents are written into the CHDU, and found there again.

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

/// The answer that a document holds when none came, as when eKasa is offline: it is then stored to be sent later.
std::unique_ptr<EKasa::Envelope> offlineAnswer(const EKasa::Envelope& request);

/// Writes the record. A failure asks the operator whether to try again, and No raises -1015. While the CHDU's silence
/// is watched, it raises -1015 at once, asking nobody, once the CHDU has left a request unanswered.
void writeRecord(CHDU::IHandler& chdu, const be::Receipt& document, RecordKind kind);

/// Writes the record with a single attempt of each request, asking nobody: for a record that waits while the till goes
/// on, which a CHDU that does not answer must not hold up for long. Returns whether the CHDU took it.
bool writeRecordOnce(CHDU::IHandler& chdu, const be::Receipt& document, RecordKind kind);

/// Hands a document's printer text to the CHDU, which keeps it and prints it, after printing `setUp` alone. A refusal
/// asks the operator whether to try again. Returns whether it was printed.
bool storeInChdu(CHDU::IHandler& chdu, const be::Receipt& receipt, std::string_view printout, std::string_view setUp,
                 bool testMode);

/// Adds a text to the error receipt with that identifier. Returns whether it was accepted.
bool writeCorrection(CHDU::IHandler& chdu, std::string_view identifier, std::string_view text);

/// A receipt that the CHDU holds: its request and, unless it waits to be sent, the server's answer.
struct IssuedDocument {
    be::Receipt receipt;
    bool isOffline = false;
};

/// The receipt with that number, YYMMDDNNNNN, registered or waiting to be sent. Nothing when the CHDU holds neither.
/// Raises -510 when the CHDU does not say, and what the link raises.
std::optional<IssuedDocument> readIssuedDocument(CHDU::IHandler& chdu, std::string_view number);

/// How often a question that gets no answer is put.
enum class Asking { Again, Once };

/// The record that the CHDU holds under that number, registered or waiting to be sent. Nothing when it holds neither.
/// Raises -510 when the CHDU does not say, and what the link raises.
std::optional<std::string> heldRecord(CHDU::IHandler& chdu, std::string_view number, Asking asking = Asking::Again);

/// How much of a receipt's own record, registered or offline, the CHDU holds, as one look finds it.
enum class RecordShare {
    None,
    Whole,
    Part,     ///< Such as the first part of a record too long for one packet, after a write that failed half-way.
    Unknown,  ///< The CHDU does not say now, or has left a request unanswered while its silence is watched.
};
RecordShare recordShare(CHDU::IHandler& chdu, const be::Receipt& document);

/// Whether a failed write of that record may have left a part of it in the CHDU: only one too long for one packet is
/// taken in parts. A record taken whole or not at all can always be written later.
bool mayBeCutShort(const be::Receipt& document, RecordKind kind);

/// Whether the CHDU holds the printout of the receipt with that number, which it has printed. Nothing when it does not
/// say. Raises what the link raises.
std::optional<bool> holdsPrintout(CHDU::IHandler& chdu, std::string_view number);

/// A document that was issued and then rejected is waiting. The CHDU remembers only one.
bool hasNumberedErrorReceipt(const CHDU::Info& info);

}  // namespace nolta::qm3100::bll
