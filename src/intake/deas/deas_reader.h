#pragma once

#include <string>
#include <string_view>

#include "intake/deas/deas_error.h"

namespace nolta::qm3100::dal {

/// Reads the fixed-width records of a DEAS bill and returns the same document in the job language, with item codes
/// that follow the configured VAT rates. Throws `Deas::Error`.
std::string readDeasBill(std::string_view text);

}  // namespace nolta::qm3100::dal
