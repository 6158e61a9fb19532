#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nolta::qm3100::dal {

/// The escape sequences of the job language, for `sequenceMatches` and for searching a job's text.
namespace seq {

inline constexpr std::string_view kReceipt = "\033b";
inline constexpr std::string_view kInvoicePayment = "\033B";
inline constexpr std::string_view kDeposit = "\033V";
inline constexpr std::string_view kWithdrawal = "\033v";
inline constexpr std::string_view kInvalidDocument = "\033N";
inline constexpr std::string_view kLocation = "\033G";
inline constexpr std::string_view kTotal = "\033k";
inline constexpr std::string_view kEnd = "\033e";
inline constexpr std::string_view kChduCommand = "\033#";  ///< Reaches the protected memory, so no job may hold it.

inline constexpr std::string_view kText = "\033n";
inline constexpr std::string_view kTextAlternative = "\033>";
inline constexpr std::string_view kRawBlock = "\033F";

inline constexpr std::string_view kIdentify = "\033i";
inline constexpr std::string_view kInfo = "\033I";
inline constexpr std::string_view kEtxQuery = "\033g";
inline constexpr std::string_view kStatus = "\033\021";
inline constexpr std::string_view kStatusAlternative = "\033\022";
inline constexpr std::string_view kQuery = "\033!";
inline constexpr std::string_view kSet = "\033+";
inline constexpr std::string_view kSetVatRates = "\033+d";
inline constexpr std::string_view kTestModeOn = "\033+T1\033e";
inline constexpr std::string_view kTestModeOff = "\033+T0\033e";
inline constexpr std::string_view kOpenDrawer = "\033o";
inline constexpr std::string_view kSendOffline = "\033S";

inline constexpr std::string_view kCopyLast = "\033c";
inline constexpr std::string_view kCopyByNumber = "\033C";
inline constexpr std::string_view kReadLast = "\033q";
inline constexpr std::string_view kReadByNumber = "\033Q";
inline constexpr std::string_view kInfoByNumber = "\033U";

inline constexpr std::string_view kDailyClosure = "\033d";
inline constexpr std::string_view kIntermediateClosure = "\033x";
inline constexpr std::string_view kMonthlyClosure = "\033m";
inline constexpr std::string_view kRangeClosureS = "\033XS";
inline constexpr std::string_view kRangeClosureD = "\033XD";

}  // namespace seq

/// The leading sequence of a job, which tells what the job is and how a printer answers it.
class JobSequence {
public:
    /// ESC and one letter, or two after ESC ! and ESC X. Empty when the job has no leading sequence.
    const std::string& code() const { return code_; }

    bool isCommand() const;
    /// A command, a control command or a text printout: anything that is not for the tax authority.
    bool isNonReceipt() const;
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

/// The position just after the ESC e that ends the document, or the job's size when it has none. An ESC e inside a
/// closed ESC F ... ETX block ends nothing.
std::size_t findDocumentEnd(std::string_view job);

/// Raises -553, for a job that holds a sequence where none may be.
[[noreturn]] void refuseSequence();

}  // namespace nolta::qm3100::dal
