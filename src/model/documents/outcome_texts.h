#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/errors.h"
#include "intake/receipt.h"

// What the operator is told when a document has not gone the whole way.

namespace nolta::qm3100::bll {

/// The error of a document that the server, or a PX3100, has refused. `reason` is in code page 1250.
FmException rejection(int code, const std::string& reason);
FmException rejection(const be::Receipt& document);

/// Of a receipt that eKasa refused when it was sent again after an answer in doubt: the first sending may have been
/// registered, so it stands offline under its number.
std::string refusedAfterDoubtNotice(const be::Receipt& document);

/// Of a receipt whose sending again after an answer in doubt was stopped before it left, for the reason `stopped`
/// gives: the first sending may have been registered, so it stands offline under its number.
std::string stoppedResendingNotice(const be::Receipt& document, const FmException& stopped);

/// "Doklad 25031400007", or "Poloha (Trh)".
std::string documentName(const be::Receipt& document);

/// Names a document that was sent, and says what is known of its registration, so that nobody sends it again blindly.
/// Of a location that was not registered, it also says that documents wait for it.
std::string registrationNote(const be::Receipt& document);

/// What the location names, on one line: "Národná, Žilina, 12, 01001". In code page 1250.
std::string locationText(const EKasa::Location& location);

/// The CHDU takes no other kind of document after one that was not registered, so every sale waits for the location.
std::string locationWaitNote();

/// What is known of a receipt that was under way when the program ended, and that stands: the CHDU holds it, or eKasa's
/// answer was kept.
struct StandingDocument {
    enum class Sale {
        AlreadyBooked,
        BookedNow,
        Waiting,
        Missing,
        NeverBooked,  ///< A test receipt.
    };

    std::string number;
    std::string uid;  ///< In UTF-8. Empty while it waits to be sent.
    Sale sale = Sale::Waiting;
    std::optional<bool> isPrinted;  ///< Nothing when the CHDU did not say.
    bool isPrintedNow = false;      ///< The operator had it printed at the start.
    std::optional<bool> isMailed;   ///< Whether it was mailed at the start; nothing when that was not tried.
    bool awaitsChdu = false;        ///< The CHDU could not record it yet.
    std::string refusal;            ///< Why the books will never take its sale, in their own words.
};

/// Of a document that was under way when the program ended, and of which nothing more is known. `number` may be empty.
std::string interruptionNotice(std::string_view number);
std::string interruptionNotice(const StandingDocument& document);

/// Of a marker that was not the till's own, set aside under that name (empty when it could not be moved): whatever
/// document it told of is in doubt.
std::string rejectedMarkerNotice(std::string_view reason, std::string_view setAside);

/// Of a job file that may be the job of a document that is in doubt, which was put aside as failed, or could not be.
std::string doubtfulJobNote(std::string_view path, bool isPutAside);

/// The record of the last document was not there, though the CHDU holds the document `number`: nothing tells whether
/// the POS's last job came after it and failed.
std::string lostRecordNotice(std::string_view path, std::string_view number);

/// Why no receipt takes a number: these job files waited under a lost marker, and the message store holds nothing
/// of them. In code page 1250.
std::string untoldJobsCause(const std::vector<std::string>& paths);

/// Of a document that was under way when the program ended, and that the server refused when it was sent again.
/// `reason` is the rejection's text.
std::string interruptedRejectionNotice(std::string_view number, std::string_view reason);

/// Offers the operator to print a receipt that stands, but that never reached the paper nor, so, the CHDU's copies.
std::string printNowQuestion(std::string_view number);

/// Asked when the CHDU has not taken the record of a document that eKasa has registered.
std::string chduRetryQuestion();

/// Of a PX3100's document that was under way when the program ended. `printersLast` is the printer's last document
/// now; `before`, the one before the job, when the job was a numbered document.
std::string px3100InterruptionNotice(std::string_view before, const std::optional<std::string>& printersLast);

/// A sale that stands waits for the books, which did not take it.
std::string bookingWaitsNotice(std::string_view number);
/// The books did not take a sale that stands, and will not: it must be added to the closures by hand.
std::string missingSaleNotice(std::string_view number);
/// What the books raised when they did not take a sale, as it is logged.
FmException bookingFailure(const std::exception& cause);
/// Refuses a closure, or the day's figures, while the sales of these documents wait for the books. `refused` says
/// what is refused.
FmException salesWaitError(std::string_view refused, const std::vector<std::string>& numbers);
/// It is in the books now.
std::string bookedNotice(std::string_view number);
/// The books lack these sales, which stand in the CHDU, and up to `unread` more that were not read.
std::string missingSalesNotice(const std::vector<std::string>& numbers, int unread);
/// The books lacked the daily closure with that number, which was taken back into them up to the document `lastClosed`.
std::string restoredClosureNotice(std::int64_t number, std::string_view lastClosed);
/// The lines that a daily closure ends with when the books lack these sales, which stand.
std::string missingOnClosureNote(const std::vector<std::string>& numbers);

/// Refuses the next document while an earlier one, registered, has no CHDU record: the next would take its number.
FmException awaitsChduError(std::string_view number, std::string_view uid);

/// Refuses a closure, the day's figures or the copy of the last document while these documents, which stand, wait for
/// their CHDU records. `refused` says what is refused.
FmException recordsWaitError(std::string_view refused, const std::vector<std::string>& numbers);

/// Refuses a closure, or the day's figures, while documents that stand wait for their CHDU records (`unrecorded`) or
/// their sales for the books (`unbooked`): it names them all, and adds `whyUnbooked`, the books' reason, as a note.
FmException standingSalesWaitError(std::string_view refused, const std::vector<std::string>& unrecorded,
                                   const std::vector<std::string>& unbooked, const std::string& whyUnbooked);

/// The CHDU holds only a part of a kept document's record, which can be neither completed nor written anew: it stands
/// in eKasa and in the books, but not whole in the CHDU. `uid` is empty for one that waits to be sent.
std::string cutRecordNotice(std::string_view number, std::string_view uid);

/// Refuses the next receipt while nothing tells whether eKasa holds the number that it would take: a marker was set
/// aside, or the message store lacks what it should hold. `cause` says why nothing does, in code page 1250.
FmException heldNumbersError(std::string_view cause, bool isMarkerSetAside);

/// Asks the operator whether eKasa has been checked for the document number that the next receipt would take.
std::string checkedNumberQuestion(std::string_view number);

}  // namespace nolta::qm3100::bll
