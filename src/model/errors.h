#pragma once

#include <vector>

#include "foundation/errors.h"
#include "foundation/log.h"
#include "foundation/user_interface.h"

namespace nolta::qm3100::bll {

/// The same error, with one more line for the operator unless the note is empty.
FmException withNote(const std::exception& error, const std::string& note);

/// The failures of a task whose later steps run all the same, kept until the devices are free to report them.
class Errors {
public:
    /// Runs one step. Its failure, with the note if there is one, is logged and kept.
    void attempt(const auto& step, const std::string& note = {})
    {
        try {
            step();
        } catch (const std::exception& error) {
            logError(errors_.emplace_back(withNote(error, note)));
        }
    }

    bool empty() const { return errors_.empty(); }
    const FmException& first() const { return errors_.front(); }

    void report(UserInterface& ui) const;

private:
    std::vector<FmException> errors_;
};

/// Runs a task; its failure is logged and reported. Returns whether it succeeded.
bool runReported(const auto& task)
{
    Errors errors;
    errors.attempt(task);
    errors.report(*UiLocator::get());
    return errors.empty();
}

}  // namespace nolta::qm3100::bll
