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
    /// The entries stay, but the focus is where the operator types: one Enter at once would register the last
    /// location again, which is a document of its own.
    void FormShow() override;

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
};

}  // namespace nolta::qm3100::ui
