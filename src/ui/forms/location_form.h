#pragma once

#include <memory>

#include "ui/forms/operator_form.h"

class QGroupBox;

namespace nolta::EKasa {
class Location;
}

namespace nolta::qm3100::ui {

/// Registers the place where a portable cash register is used. Its entries stay from one showing to the next.
class TformLocation final : public OperatorForm {
public:
    TformLocation();

    /// Any thread. Replaces the entries with the location that is being registered.
    void showLocation(const EKasa::Location& location);

    /// Main thread. Enables `btnSave`, which is disabled from a registration until a bill has ended.
    void enableSave();

private:
    QGroupBox* makeGpsBox();
    QGroupBox* makeAddressBox();
    QGroupBox* makeOtherBox();

    /// Null, and the operator has been told why, when the entries describe no valid location.
    std::unique_ptr<EKasa::Location> readLocation() const;
    void btnSaveClick();

    QLineEdit* editPosX_;
    QLineEdit* editPosY_;
    QLineEdit* editCity_;
    QLineEdit* editStreet_;
    QLineEdit* editHouseNumber_;
    QLineEdit* editPsc_;
    QLineEdit* editPrn_;
    QLineEdit* editOther_;
    QPushButton* btnSave_;
    /// Disabling the button passes its focus on to "Zrušiť", where the next Enter would close the form.
    bool saveHadFocus_ = false;
};

}  // namespace nolta::qm3100::ui
