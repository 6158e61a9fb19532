#pragma once

#include <future>
#include <map>
#include <string>
#include <vector>

#include "ui/config/config_form.h"
#include "ui/forms/counter.h"

namespace nolta::test {

/// The settings that are stored, by "SECTION key", in UTF-8. Passwords are deciphered, and the files "header" and
/// "footer" count as keys of DUR2100.
using StoredSettings = std::map<std::string, std::string>;

/// The entries of `after` that `before` lacks or holds otherwise; one that is gone reads "(gone)".
StoredSettings changes(const StoredSettings& before, const StoredSettings& after);

/// The configuration window at a counter, with no language loaded. Every user's password is `kPassword`.
class ConfigWindow : public Counter {
protected:
    static constexpr char kPassword[] = "tajne";
    static constexpr char kPasswordHash[] = "muq2ZD1zt+LSEEcaPoIRKwdCcSJuXRsXQR80E8klCXs=";
    static constexpr char kSaved[] = "Configuration saved";
    static constexpr char kReceiptJob[] =
        "\033b\r\n^DChlieb^k\r\n^Q 1^k x ^J 1.00^k \0331NNN 1.00 EUR\r\n\033k 1.00 EUR\r\n\033e";

    ConfigWindow();

    /// Sets the program's folder up, and saves the settings once so that the file has every key. No model runs.
    void install(sim::ShopOptions options = {});

    /// Installs, starts the model, and logs in as Admin.
    void run(sim::ShopOptions options = {});

    /// Opens the window anew.
    void logIn(const QString& user = "Admin", std::string_view password = kPassword);

    /// Presses the buttons that lead to a page and to one of its cards, even where the window does not offer them.
    void goTo(const QString& page, const QString& card = {});

    /// Gives any kind of control that value, even a hidden one. A switch takes "1" or "0", a list its entry's text.
    void set(const QString& name, const QString& value);

    /// Picks the entry from the list as the operator would.
    void choose(const QString& name, const QString& entry);

    bool isOn(const QString& name) const;
    bool isEnabled(const QString& name) const { return find(form, name).isEnabled(); }
    std::string memo(const QString& name) const;

    // Each returns the texts of the message boxes that came of it.
    std::vector<std::string> save();
    std::vector<std::string> awaitSave();
    std::vector<std::string> pressAndRead(const QString& button);

    StoredSettings stored() const;

    /// A receipt whose registration the server leaves unanswered while this lives.
    class BillInProgress {
    public:
        explicit BillInProgress(ConfigWindow& test);
        ~BillInProgress() { release_.set_value(); }

    private:
        std::promise<void> release_;
    };

    /// Lets the event loop do all that is due, and whatever it had put off for a moment.
    static void settle() { QTest::qWait(100); }

    Record<std::string> toldMainWindow;
    qm3100::ui::TformConfig& form;
};

}  // namespace nolta::test
