/*
 * Tells what a print job is by its leading escape sequence, and checks what stands in front of it,
 * behind it and after the job's end. `findLeadingSequence` picks the sequence; the letter tables
 * and `sequenceMatches` then decide its kind and the form of its answer. The checks on the text
 * take the job together with that sequence and search for it again, so both must belong together.
 * `findDocumentEnd` sets the limit up to which the body is read.
 */
#include "intake/job_sequence.h"

#include <algorithm>
#include <initializer_list>

#include "foundation/text.h"

namespace nolta::qm3100::dal {
namespace {

// ESC t, p, L and { are printer commands, like any other letter that leads no job.
constexpr std::string_view kSequenceLetters = "XmxdG!Ii\021\022QqCU+F>conbBVvSg";
constexpr std::string_view kCommandLetters = "CcqQUIi!\021\022+xdmXSg";
// Only `o` adds anything to `isNonReceipt`, since the other letters are in `kCommandLetters` too.
constexpr std::string_view kControlLetters = "XmxdcCQqUo";
constexpr std::string_view kTextDocumentLetters = "F>n";

/// The records of a document that lead no job of their own: the item codes, the total, a payment, the void kind and
/// the end.
constexpr std::string_view kRecordLetters = "0123456789HkPNe";

constexpr auto npos = std::string_view::npos;

bool hasLetterOf(std::string_view code, std::string_view letters)
{
    // The first character is not checked, so callers pass text that starts at an ESC. The size
    // test covers an ESC that is the last byte of a job.
    return code.size() >= 2 && isOneOf(code[1], letters);
}

bool matchesAny(const JobSequence& sequence, std::initializer_list<std::string_view> constants)
{
    return std::ranges::any_of(constants, [&](auto constant) { return sequenceMatches(sequence, constant); });
}

/// What follows the leading sequence, or the ETX of its ESC F block, up to the job's end.
std::string_view bodyOf(std::string_view job, const JobSequence& sequence)
{
    // The sequence must occur in the job, or npos plus its size would wrap round to a small index.
    std::size_t start = job.find(sequence.code()) + sequence.code().size();
    // Without an ETX the minimum gives the last index, so `start` becomes the job's size and the
    // body is empty.
    if (sequence.isRawBlock())
        start = std::min(job.find(kEtx, start), job.size() - 1) + 1;
    const std::size_t end = findDocumentEnd(job);
    return start < end ? job.substr(start, end - start) : std::string_view();
}

/// Whether an escape sequence other than the closing ESC e stands in the body.
bool holdsAnotherSequence(std::string_view body)
{
    // The first ESC is enough: the body stops behind the ESC e that ends the job, so nothing can
    // follow when the first ESC is that one.
    const std::size_t next = body.find(kEsc);
    return next != npos && !body.substr(next).starts_with(kEsce);
}

}  // namespace

bool JobSequence::isCommand() const
{
    return hasLetterOf(code_, kCommandLetters);
}

bool JobSequence::isNonReceipt() const
{
    // ESC G leads a job but is in none of the three lists, so false does not yet mean a numbered
    // document.
    return isCommand() || hasLetterOf(code_, kControlLetters) || hasLetterOf(code_, kTextDocumentLetters);
}

bool JobSequence::isTextPrintout() const
{
    return hasLetterOf(code_, kTextDocumentLetters);
}

bool JobSequence::isRawBlock() const
{
    return sequenceMatches(*this, kEscF);
}

bool JobSequence::isNumberedDocument() const
{
    return matchesAny(*this, {kEscb, kEscB, kEscV, kEscv});
}

bool JobSequence::isReplyCommand() const
{
    return matchesAny(*this, {kEscBang, kEscU, kEscQ, kEscq, kEscC, kEscPlus});
}

bool JobSequence::isRawReplyCommand() const
{
    // ESC + and ESC C are in the list of `isReplyCommand` too, the others are not, so neither
    // answer follows from the other.
    return matchesAny(*this, {kEscPlus, kEscc, kEscC, kEscx, kEscd, kEscm, kEscXS, kEscXD, kEscS});
}

bool JobSequence::hasEtxReply() const
{
    return matchesAny(*this, {kEscI, kEscg});
}

int JobSequence::replyLength() const
{
    constexpr int kIdentificationSize = 8;
    constexpr int kStatusFrameSize = 5;
    if (sequenceMatches(*this, kEsci))
        return kIdentificationSize;
    return matchesAny(*this, {kEscDc1, kEscDc2}) ? kStatusFrameSize : 0;
}

JobSequence classifyJobSequence(std::string_view candidate)
{
    JobSequence sequence;
    if (hasLetterOf(candidate, kSequenceLetters))
        sequence.code_ = candidate;
    return sequence;
}

bool sequenceMatches(const JobSequence& sequence, std::string_view constant)
{
    const std::string_view code = sequence.code();
    // ESC X S and ESC X D differ only in the third character, so it must count there. The code of
    // an ESC ! job also has three, but is cut to two to equal its constant.
    const bool isRangeClosure = constant.size() == 3 && constant[1] == 'X';
    return (isRangeClosure ? code : code.substr(0, 2)) == constant;
}

JobSequence findLeadingSequence(std::string_view job)
{
    for (std::size_t at = job.find(kEsc); at != npos; at = job.find(kEsc, at + 1)) {
        const std::string_view rest = job.substr(at);
        if (hasLetterOf(rest, kSequenceLetters))
            return classifyJobSequence(rest.substr(0, hasLetterOf(rest, "!X") ? 3 : 2));
    }
    return {};
}

std::string_view commandsInFront(std::string_view job, const JobSequence& sequence)
{
    // An empty sequence is found at index 0, which leaves nothing in front.
    return job.substr(0, job.find(sequence.code()));
}

bool endsBeforeItBegins(std::string_view job, const JobSequence& sequence)
{
    // A missing ESC e gives npos, the largest index, so the comparison is then false.
    return job.find(kEsce) < job.find(sequence.code());
}

bool hasUnclosedRawBlock(std::string_view job)
{
    for (std::size_t at = job.find(kEscF); at != npos; at = job.find(kEscF, at)) {
        // The search goes on from the ETX, so an ESC F among the block's own bytes opens no second
        // block.
        at = job.find(kEtx, at + kEscF.size());
        if (at == npos)
            return true;
    }
    return false;
}

bool isFill(char byte)
{
    // The length is given because the literal holds a NUL, at which a view made from the bare
    // literal would stop.
    constexpr std::string_view kFill{" \t\n\v\f\r\0\x1A", 8};
    return kFill.find(byte) != npos;
}

bool holdsNothing(std::string_view text)
{
    const auto trimFill = [](std::string_view rest) {
        return rest.substr(static_cast<std::size_t>(std::ranges::find_if_not(rest, isFill) - rest.begin()));
    };
    // Fill and ESC e may alternate: CR LF, ESC e, NUL, ESC e is used up in two rounds and counts
    // as nothing.
    for (text = trimFill(text); text.starts_with(kEsce); text = trimFill(text))
        text.remove_prefix(kEsce.size());
    return text.empty();
}

bool continuesAfterItsEnd(std::string_view job)
{
    return !holdsNothing(job.substr(findDocumentEnd(job)));
}

bool holdsMoreThanItsLocation(std::string_view job, const JobSequence& sequence)
{
    return holdsAnotherSequence(bodyOf(job, sequence));
}

bool holdsRecordsInFront(std::string_view job, const JobSequence& sequence)
{
    const std::string_view front = commandsInFront(job, sequence);
    for (std::size_t at = front.find(kEsc); at != npos; at = front.find(kEsc, at + 1)) {
        if (hasLetterOf(front.substr(at), kRecordLetters))
            return true;
    }
    return false;
}

bool holdsMoreThanItsCommand(std::string_view job, const JobSequence& sequence)
{
    if (!sequence.isNonReceipt())
        return false;
    const std::string_view rest = bodyOf(job, sequence);
    // ESC n and ESC > may hold printer commands in their text, so for them only the start of a
    // numbered document counts.
    if (!sequence.isTextPrintout() || sequence.isRawBlock())
        return holdsAnotherSequence(rest);
    for (std::size_t at = rest.find(kEsc); at != npos; at = rest.find(kEsc, at + 1)) {
        if (classifyJobSequence(rest.substr(at, 2)).isNumberedDocument())
            return true;  // The receipt would be printed as text, and never registered.
    }
    return false;
}

bool continuesAfterItsBlock(std::string_view job, const JobSequence& sequence)
{
    return sequence.isRawBlock() && !holdsNothing(bodyOf(job, sequence));
}

std::size_t findDocumentEnd(std::string_view job)
{
    const std::size_t lastEtx = job.rfind(kEtx);
    for (std::size_t at = job.find(kEsc); at != npos; at = job.find(kEsc, at + 1)) {
        const std::string_view rest = job.substr(at);
        if (rest.starts_with(kEsce))
            return at + kEsce.size();
        // Jumps to the block's ETX: in ESC F, ESC e, ETX, ESC e the first ESC e is at index 2, but
        // the result is 7. Both tests on `lastEtx` ensure that the search succeeds; with npos, `at
        // + 1` would be 0 and the loop would start over without end.
        if (rest.starts_with(kEscF) && lastEtx != npos && lastEtx > at)
            at = job.find(kEtx, at);
    }
    return job.size();
}

}  // namespace nolta::qm3100::dal
