#pragma once

#include <string>

#include "foundation/locator.h"

namespace nolta {

/// Shows how far a long operation has come. Callable from any thread.
class ProgressNotifier {
public:
    virtual ~ProgressNotifier() = default;

    virtual void start(const std::string& heading, const std::string& text, int count) = 0;
    virtual void progressMade(const std::string& text, int position) = 0;
    virtual void end(const std::string& text) = 0;

    /// The operator has asked to stop since the last `start`.
    virtual bool isSuspended() = 0;
};

class NullProgressNotifier : public ProgressNotifier {
public:
    void start(const std::string&, const std::string&, int) override {}
    void progressMade(const std::string&, int) override {}
    void end(const std::string&) override {}
    bool isSuspended() override { return false; }
};

using ProgressNotifierLocator = Locator<ProgressNotifier, NullProgressNotifier>;

}  // namespace nolta
