#include "ui/config/page_context.h"

#include <QPushButton>

#include "foundation/paths.h"
#include "model/nolta_model.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"
#include "ui/config/config_page.h"

namespace nolta::qm3100::ui {

void PageContext::loadSettings()
{
    const Configuration& config = configurationLocator();
    binder_.load(config);
    for (ConfigPage* page : pages_)
        page->load(config);
}

void PageContext::storeInto(Configuration& config) const
{
    binder_.store(config);
    for (const ConfigPage* page : pages_)
        page->store(config);
}

Configuration PageContext::draft() const
{
    Configuration copy = configurationLocator();
    storeInto(copy);
    return copy;
}

void PageContext::storeSettings()
{
    draft();  // Whatever can be refused is refused on the copy.
    storeInto(configurationLocator());
    binder_.markStored();
}

bool PageContext::attempt(const platform::Task& task) const
{
    try {
        task();
        return true;
    } catch (const InvalidNumber& error) {
        for (ConfigPage* page : pages_)
            page->reveal(error.control());
        showWarning(toUnicodeString(error.what()));
    } catch (const std::exception& error) {
        showWarning(toUnicodeString(error.what()));
    }
    return false;
}

void PageContext::whenIdle(platform::Task task) const
{
    auto guarded = [this, lifetime = std::weak_ptr(lifetime_), task = std::move(task)] {
        if (!lifetime.expired())
            attempt(task);
    };
    if (model)
        model.load()->whenIdle(std::move(guarded));
    else
        guarded();
}

void PageContext::usePrinter(QPushButton& button, std::function<void(bll::NoltaModel&)> task) const
{
    if (isSaving)
        return showInformation(translated("stillSaving", "Please wait until saving is finished"));
    if (!model)
        return showWarning(translated("managerNotRunning", "The print manager is not running"));

    const bool hadFocus = button.hasFocus();
    button.setEnabled(false);
    whenIdle([this, &button, hadFocus, task = std::move(task)] {
        attempt([&] { task(*model); });
        button.setEnabled(true);
        if (hadFocus && button.isVisible())
            button.setFocus();
    });
}

void showNotSaved(bool inForce)
{
    const std::string failure = configurationLocator().saveFailure();  // It names the file.
    QString text = translated("configNotSaved", "The configuration could not be saved") + "\n" +
                   toUnicodeString(failure.empty() ? programFile("config.ini") : failure);
    if (inForce)
        text += "\n" + translated("configInForce",
                                  "The change is in force while the program runs, but would not be "
                                  "after the next start. Remove the cause, and save again.");
    showErrorBox(text);
}

}  // namespace nolta::qm3100::ui
