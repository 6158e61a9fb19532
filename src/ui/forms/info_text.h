#pragma once

#include <functional>
#include <string>

namespace nolta::qm3100::bll {
class NoltaModel;
}

namespace nolta::qm3100::ui {

/// Takes a line in code page 1250, which may hold further line breaks.
using LineWriter = std::function<void(const std::string&)>;

/// Describes the installation for a service technician; `model` may be null. It asks the printer as it goes and raises
/// what that raises, so whatever was learnt before a failure has been written.
void writeInfoText(bll::NoltaModel* model, const LineWriter& add);

}  // namespace nolta::qm3100::ui
