#include "model/errors.h"

namespace nolta::qm3100::bll {

void Errors::report(UserInterface& ui) const
{
    // The last error decides whether bills are taken afterwards, so those that stop the listener come last.
    for (const bool deviceErrors : {false, true}) {
        for (const FmException& error : errors_) {
            if (error.isDeviceError() == deviceErrors)
                ui.error(error);
        }
    }
}

FmException withNote(const std::exception& error, const std::string& note)
{
    return toFmException(error).withNote(note);
}

}  // namespace nolta::qm3100::bll
