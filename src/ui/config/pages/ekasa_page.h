#pragma once

#include <memory>

#include "ui/config/config_page.h"

namespace nolta::EKasa {
class Auth;
}

namespace nolta::qm3100::ui {

/// The register's identity in the CHDU of a PX2100-family printer, its import, and the eKasa client's settings.
class EkasaPage : public ConfigPage {
public:
    /// `identityWritten` runs once a new identity is in the CHDU and the settings are saved.
    EkasaPage(PageContext& context, Handler identityWritten);

    /// Any thread. Shows that identity or, for null, the one in the CHDU.
    void loadAuth(const EKasa::Auth* auth);

    void enableIdentityControls(bool enable);

private:
    void addIdentityCard(Card& card);
    void addImportCard(Card& card);

    void showAuth(const EKasa::Auth& auth);
    void showInMemos(const QString& authText, const QString& headText = {});

    /// Null, after a message, when the two files cannot be used.
    std::unique_ptr<EKasa::Auth> importAuth();

    void chooseDocument(QLineEdit& edit, const std::string& title);
    void editHttpResTimeExit();
    void writeImport(bll::NoltaModel& model);

    const Handler identityWritten_;

    QPlainTextEdit* const memoHead_ = makeMemo("memoHead");
    QPlainTextEdit* const memoAuth_ = makeMemo("memoAuth");
    ToggleSwitch* const swPayer_ = new ToggleSwitch("swPayer");
    ToggleSwitch* const swPortable_ = new ToggleSwitch("swPortable");
    QLineEdit* const editHttpResTime_ = makeNumberEdit("editHttpResTime", EetSettings::kShortestTimeout);
    QLineEdit* const editAuthPath_ = makeEdit("editAuthPath");
    QLineEdit* const editIdPath_ = makeEdit("editIdPath");
    QLineEdit* const editCertPass_ = makePasswordEdit("editCertPass");
    QPushButton* btnRefreshAuth_ = nullptr;
    QPushButton* btnLoadImport_ = nullptr;
    QPushButton* btnWriteImport_ = nullptr;
};

}  // namespace nolta::qm3100::ui
