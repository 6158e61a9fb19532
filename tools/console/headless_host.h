#pragma once

#include <atomic>
#include <memory>

#include "foundation/user_interface.h"
#include "model/nolta_model.h"

namespace nolta::qm3100 {

/// Runs the model as the main window does, but with something else than windows in front of the operator.
/// It lives on the main thread, and is the process's user interface meanwhile.
class HeadlessHost final : public UserInterface {
public:
    /// `screen` is told all that the operator would see, and answers the questions.
    explicit HeadlessHost(UserInterface& screen);
    ~HeadlessHost() override;

    /// Creates the model and goes through start-up. False when there is no model, or the program must end.
    bool startUp();

    /// What the operator or the POS does after a device error.
    void connectPrinter();
    /// The operator has checked in eKasa that it does not hold the document of that number, which the next receipt
    /// would take: receipts take numbers again, if that is the number they wait for, and the printer is connected.
    void releaseCheckedNumbers(const std::string& number);
    /// Does so for the number in the file "checked" in the program's folder, and removes the file. Only the till's own
    /// file counts; what keeps another from counting is said.
    void takeCheckedFile();

    bll::NoltaModel& model() { return *model_; }

    /// A fatal error, or the "terminate" file, has been reported.
    bool mustEnd() const { return mustEnd_; }

    void asyncNotify(const std::string& text) override { screen_.asyncNotify(text); }
    void notify(const std::string& text) override { screen_.notify(text); }
    bool ask(const std::string& question) override { return screen_.ask(question); }
    bool askCautiously(const std::string& question) override { return screen_.askCautiously(question); }
    void error(const FmException& error) override;
    bool start() override { return screen_.start(); }
    void end() override { screen_.end(); }

private:
    void react(const FmException& error);
    bool onCommand(std::uint32_t wParam);

    UserInterface& screen_;
    std::unique_ptr<bll::NoltaModel> model_;
    bool needsAttention_ = false;
    bool isUnremovedTold_ = false;  ///< That a "checked" which cannot be removed does not count.
    std::atomic<bool> mustEnd_ = false;
};

}  // namespace nolta::qm3100
