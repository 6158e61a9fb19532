#pragma once

#include <string>

#include "foundation/errors.h"
#include "foundation/locator.h"

namespace nolta {

/// The logic's only way to the operator. Callable from any thread.
class UserInterface {
public:
    virtual ~UserInterface() = default;

    /// Shows a notice without waiting for the operator.
    virtual void asyncNotify(const std::string& text) = 0;

    /// Shows a notice and waits until it has been closed.
    virtual void notify(const std::string& text) = 0;

    /// True only for Yes.
    virtual bool ask(const std::string& question) = 0;

    /// Reports a failed task. The code decides whether jobs are taken afterwards.
    virtual void error(const FmException& error) = 0;

    /// The processing of a bill begins.
    virtual bool start() = 0;

    /// The processing of a bill has ended, well or not.
    virtual void end() = 0;
};

class NullUserInterface : public UserInterface {
public:
    void asyncNotify(const std::string&) override {}
    void notify(const std::string&) override {}
    bool ask(const std::string&) override { return true; }
    void error(const FmException&) override {}
    bool start() override { return true; }
    void end() override {}
};

using UiLocator = Locator<UserInterface, NullUserInterface>;

}  // namespace nolta
