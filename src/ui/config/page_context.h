#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/main_thread.h"
#include "settings/configuration.h"
#include "ui/config/settings_binder.h"

class QPushButton;

namespace nolta::qm3100::bll {
class NoltaModel;
}

namespace nolta::qm3100::ui {

class ConfigPage;

/// What the pages of the configuration window share: the settings on screen, the model, and the saving guard.
class PageContext {
public:
    explicit PageContext(QWidget& window) : binder_(window) {}

    void addPage(ConfigPage& page) { pages_.push_back(&page); }
    const std::vector<ConfigPage*>& pages() const { return pages_; }

    /// Fills every page from the record.
    void loadSettings();

    /// A copy of the record with what is on screen. Raises `InvalidNumber`.
    Configuration draft() const;

    /// Changes the record itself, wholly or, with `InvalidNumber`, not at all. No worker may be reading it.
    void storeSettings();

    /// Runs the task as soon as no bill is in progress. What it raises is shown.
    void whenIdle(platform::Task task) const;

    /// The work of a button that needs the printer: refused during a save, and put off until a bill has ended.
    /// The button is disabled meanwhile.
    void usePrinter(QPushButton& button, std::function<void(bll::NoltaModel&)> task) const;

    /// Runs the task, and shows what it raises. Returns whether it succeeded.
    bool attempt(const platform::Task& task) const;

    std::atomic<bll::NoltaModel*> model = nullptr;
    bool isSaving = false;

private:
    void storeInto(Configuration& config) const;

    SettingsBinder binder_;
    std::vector<ConfigPage*> pages_;
    std::shared_ptr<void> lifetime_ = std::make_shared<char>();  ///< Tells waiting tasks that the window still exists.
};

/// Tells the operator that "config.ini" could not be written, and why; with `inForce`, that the change holds only until
/// the program ends.
void showNotSaved(bool inForce = false);

}  // namespace nolta::qm3100::ui
