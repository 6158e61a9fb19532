#pragma once

#include <string>
#include <string_view>

#include "intake/job_stream.h"

namespace nolta::qm3100::dal {

/// The bytes of a caret code that means the same to every printer: ^0 to ^9, ^C, ^E, ^F, ^L, ^s and ^^.
/// Any other letter makes no code: its '^' is returned as text, and the letter is put back to be read again.
std::string readControlCode(char letter, JobStream& job);

/// The ESC/POS commands for the text between "^b" and "^k": a barcode system or a setting, then its data.
/// An unknown system gives nothing.
std::string translateBarcodes(std::string_view argument);

}  // namespace nolta::qm3100::dal
