#pragma once

#include "foundation/errors.h"
#include "platform/code_page.h"

namespace nolta::qm3100::dal {

/// The error for a link that cannot be opened when it is needed.
inline FmException printerNotResponding()
{
    return {errc::kPrinterSilent, "Tlačiareň neodpovedá"_cp1250};
}

}  // namespace nolta::qm3100::dal
