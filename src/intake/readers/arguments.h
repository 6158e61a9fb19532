#pragma once

#include <string>

#include "intake/job_stream.h"

namespace nolta::EKasa {

enum class TextBytes {
    Printable,  ///< Control bytes and '#' are dropped, as a printer would not show them.
    AsSent,     ///< Every byte is kept, for an argument that a dropped byte would turn into another one.
};

/// The text argument at the current position, in UTF-8. Leaves the stream at the argument's "^k"; raises -1003 when
/// the line has none.
std::string readJobText(JobStream& job, TextBytes kept = TextBytes::Printable);

/// The next number on the line, with '.' or ',' as its separator. Raises -1003 when the job ends first and -502 when
/// the line does. The byte that ends the number is consumed with it: POS programs' jobs are written around that.
double readJobNumber(JobStream& job);

}  // namespace nolta::EKasa
