#pragma once

#include <cstddef>
#include <string_view>

#include "foundation/errors.h"
#include "foundation/text.h"
#include "platform/code_page.h"

// The rules of the job language that the registering and the printing of a document must agree on.

namespace nolta {

/// Ends the argument of a caret code.
inline constexpr std::string_view kTerminator = "^k";

/// What may follow ESC P.
inline constexpr std::string_view kTenderDigits = "12345678";

inline constexpr std::size_t kItemCodeSize = 4;

/// The most bytes that one job may hold, on every channel; a larger one is refused without being read. Several times
/// the largest document that the language allows, and small enough that the crash marker keeps one with its requests.
inline constexpr std::size_t kMaxJobSize = std::size_t{1} << 20;

// The amount lines of an invoice payment. They are printed like items, but are not registered as such.
inline constexpr std::string_view kPaidInvoiceCode = "0NNN";
inline constexpr std::string_view kCreditNoteCode = "9ANN";

/// An item code that is unknown, missing or out of place.
inline constexpr short kWrongItemCode = -114;
inline constexpr short kRepeatedSequence = -508;

/// Whether the amount of an item with this code is negative. Sales are positive and all other kinds negative; a
/// correction reverses either.
constexpr bool readNegativeFlag(std::string_view code)
{
    return (code[1] == 'N') == (code[2] == 'O');
}

/// Control bytes and '#' are no part of a text argument.
constexpr bool isDroppedFromText(char c)
{
    return isControlByte(c) || c == '#';
}

/// Refuses a job that holds a sequence where none may be.
[[noreturn]] inline void refuseSequence()
{
    throw FmException(errc::kForbiddenSequence, "Nepovolená sekvencia v doklade"_cp1250);
}

}  // namespace nolta
