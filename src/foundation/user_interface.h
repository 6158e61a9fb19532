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

    /// True only for Yes. For a question whose No cannot be undone, such as the last chance to print a receipt: Enter
    /// answers Yes.
    virtual bool ask(const std::string& question) = 0;

    /// True only for Yes. For a question whose Yes cannot be undone, such as one that lets receipts take a number that
    /// eKasa may hold: Enter answers No, so that no key pressed in haste gives the number away.
    virtual bool askCautiously(const std::string& question) = 0;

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
    bool askCautiously(const std::string&) override { return false; }  // Nobody is there to have checked anything.
    void error(const FmException&) override {}
    bool start() override { return true; }
    void end() override {}
};

using UiLocator = Locator<UserInterface, NullUserInterface>;

}  // namespace nolta
