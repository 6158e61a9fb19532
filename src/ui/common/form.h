#pragma once

#include <QDialog>

class QLineEdit;

namespace nolta::qm3100::bll {
class NoltaModel;
}

namespace nolta::qm3100::ui {

/// A window that is made once and shown modally. Escape closes it; Enter presses the focused button, and from any
/// other control moves on to the next.
class Form : public QDialog {
public:
    explicit Form(const QString& name, const QString& caption = {});

    /// Main thread. Null takes the model back before it is destroyed: a form with a worker cancels and joins it then.
    virtual void setModel(bll::NoltaModel* model) { model_ = model; }

    /// Returns when the form has closed. A form that is already open is only brought to the front.
    void showModal();

    void done(int result) override;

    /// Shows the form in the middle of the screen.
    void setVisible(bool visible) override;

protected:
    /// Null until start-up has made it, and for good if that failed.
    bll::NoltaModel* model() const { return model_; }

    // What these raise is logged and shown.
    virtual void FormShow() {}
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose() {}

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bll::NoltaModel* model_ = nullptr;
};

/// Shows the window, neither minimised nor covered, and gives it the keyboard.
void bringToFront(QWidget& window);

/// ',' where the user's locale writes one, and '.' everywhere else: numbers are read back with no other mark.
QString decimalSeparator();

/// A '.' or ',' typed into the field becomes the `decimalSeparator`.
void useDecimalKeys(QLineEdit* edit);

}  // namespace nolta::qm3100::ui
