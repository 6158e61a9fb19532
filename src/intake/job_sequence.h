#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/escape_codes.h"

namespace nolta::qm3100::dal {

/// The leading sequence of a job, which tells what the job is and how a printer answers it.
class JobSequence {
public:
    /// ESC and one letter, or two after ESC ! and ESC X. Empty when the job has no leading sequence.
    const std::string& code() const { return code_; }

    bool isCommand() const;
    /// A command, a control command or a text printout: anything that is not for the tax authority.
    bool isNonReceipt() const;
    /// ESC n, ESC > and ESC F, whose text or bytes run to the end of the job and may hold printer commands.
    bool isTextPrintout() const;
    /// ESC F, whose bytes up to ETX go to the printer unchanged.
    bool isRawBlock() const;
    /// A receipt, an invoice payment, a deposit or a withdrawal: the documents that are given a number.
    bool isNumberedDocument() const;
    /// The answer is framed or, with `isRawReplyCommand`, one byte.
    bool isReplyCommand() const;
    bool isRawReplyCommand() const;
    /// The answer runs to an ETX.
    bool hasEtxReply() const;
    /// The size of a fixed-length answer, else 0.
    int replyLength() const;

private:
    friend JobSequence classifyJobSequence(std::string_view candidate);

    std::string code_;
};

/// The sequence that the candidate spells; an empty one when its second character leads no job.
JobSequence classifyJobSequence(std::string_view candidate);

/// Compares the first two characters, and all three for the ESC X pair. No other longer constant ever matches.
bool sequenceMatches(const JobSequence& sequence, std::string_view constant);

/// The first escape sequence of the job that can lead one; an empty one when there is none.
JobSequence findLeadingSequence(std::string_view job);

// What may stand beside the leading sequence. Each takes the job from its first ESC, and the sequence found in it.

/// The printer commands in front of the leading sequence, such as a reset or a drawer's kick.
std::string_view commandsInFront(std::string_view job, const JobSequence& sequence);

/// Whether an ESC e comes before the job's first record, so that the job would end before it begins.
bool endsBeforeItBegins(std::string_view job, const JobSequence& sequence);

/// Whether an ESC F opens a block that no ETX closes. Such a job has no end that a printer would find.
bool hasUnclosedRawBlock(std::string_view job);

/// Blanks, line ends, NUL bytes and the DOS end-of-file mark (0x1A): what a program may write around a job, and which
/// holds no part of one.
bool isFill(char byte);

/// Whether the text holds nothing but fill and ESC e: no job at all, whether it stands alone or behind a job's end.
bool holdsNothing(std::string_view text);

/// Whether anything but fill and further ESC e follows the job's end: another job, or a part of it.
bool continuesAfterItsEnd(std::string_view job);

/// Whether a location holds a record besides its fields, such as a receipt that would never be issued.
bool holdsMoreThanItsLocation(std::string_view job, const JobSequence& sequence);

/// Whether a record of a document, such as ESC k or an item code, stands in front of the first record, where it
/// would otherwise be taken for a printer command or be lost.
bool holdsRecordsInFront(std::string_view job, const JobSequence& sequence);

/// Whether a command, or the ETX of an ESC F block, is followed by more than its arguments and ESC e, or a text
/// printout holds the record of a numbered document. Such a receipt would otherwise vanish behind the command, or be
/// printed as text. The bytes within an ESC F block are the printer's alone.
bool holdsMoreThanItsCommand(std::string_view job, const JobSequence& sequence);

/// Whether anything but fill stands between the ETX that closes the block of an ESC F job and its ESC e, where a
/// printer would drop it.
bool continuesAfterItsBlock(std::string_view job, const JobSequence& sequence);

/// The position just after the ESC e that ends the document, or the job's size when it has none. An ESC e inside a
/// closed ESC F ... ETX block ends nothing.
std::size_t findDocumentEnd(std::string_view job);

}  // namespace nolta::qm3100::dal
