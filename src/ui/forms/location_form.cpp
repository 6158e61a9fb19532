/*
 * Lets the operator register a location as coordinates, an address or a free text. A click on the
 * save button collects all boxes in readLocation, which leaves the choice of kind to locationOf,
 * and passes the result to the model. showLocation goes the other way and fills the boxes from a
 * location. After a job has been taken the save button stays disabled until enableSave is called,
 * so whoever follows the bill's end must call it.
 */
#include "ui/forms/location_form.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "foundation/errors.h"
#include "model/nolta_model.h"
#include "ui/common/handlers.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"
#include "ui/common/widgets.h"
#include "ui/forms/location_entries.h"

namespace nolta::qm3100::ui {
namespace {

QLineEdit* coordinateEdit(const QString& name, const QString& hint)
{
    auto* edit = named<QLineEdit>(name);
    edit->setPlaceholderText(hint);
    // Lets through an empty box, digits with the signs - % and ', and one point or comma: 17.1 and
    // 17,1 pass, 1.2.3 does not. It restricts characters, not meaning; a text such as -- gets past
    // it and is left to parseDecimal. The edit is the validator's parent and deletes it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[-%'0-9]*([.,][-%'0-9]*)?"), edit));
    useDecimalKeys(edit);
    return edit;
}

}  // namespace

TformLocation::TformLocation()
    : OperatorForm("formLocation", "eKasa poloha"),
      editPosX_(coordinateEdit("editPosX", "zemepisná dĺžka")),
      editPosY_(coordinateEdit("editPosY", "zemepisná šírka")),
      editCity_(named<QLineEdit>("editCity")),
      editStreet_(named<QLineEdit>("editStreet")),
      editHouseNumber_(named<QLineEdit>("editHouseNumber")),
      editPsc_(named<QLineEdit>("editPsc")),
      editPrn_(named<QLineEdit>("editPrn")),
      editOther_(named<QLineEdit>("editOther")),
      btnSave_(asPrimary(named<QPushButton>("btnSave", "Registruj")))
{
    auto* btnCancel = named<QPushButton>("btnCancel", "Zrušiť");
    QVBoxLayout* layout = column(this);
    // The window takes the size its contents need and cannot be resized by the operator.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(asHint(new QLabel("Vyplňte jednu z troch možností. Zaregistruje sa prvá vyplnená.")));
    layout->addWidget(makeGpsBox());
    layout->addWidget(makeAddressBox());
    layout->addWidget(makeOtherBox());
    layout->addLayout(buttonRow({btnSave_, btnCancel}));

    on(btnSave_, &QPushButton::clicked, [this] { btnSaveClick(); });
    on(btnCancel, &QPushButton::clicked, [this] { close(); });
}

QGroupBox* TformLocation::makeGpsBox()
{
    auto* swUseGps = named<QCheckBox>("swUseGps", "Používať senzor");
    // Shown but not to be ticked; the tooltip says why.
    swUseGps->setEnabled(false);
    swUseGps->setToolTip("Senzor polohy nie je k dispozícii");

    auto* box = named<QGroupBox>("gboxGps", "GPS");
    QVBoxLayout* layout = column(box);
    layout->addLayout(row({labelled("X:", editPosX_), labelled("Y:", editPosY_)}));
    layout->addWidget(swUseGps);
    return box;
}

QGroupBox* TformLocation::makeAddressBox()
{
    editPrn_->setPlaceholderText("súpisné číslo");

    auto* box = named<QGroupBox>("gboxAddress", "Fyzická adresa");
    QVBoxLayout* layout = column(box);
    layout->addLayout(row({labelled("Mesto:", editCity_), labelled("Ulica:", editStreet_)}));
    layout->addLayout(
        row({labelled("Č. Domu:", editHouseNumber_), labelled("PSČ:", editPsc_), labelled("PRN:", editPrn_)}));
    return box;
}

QGroupBox* TformLocation::makeOtherBox()
{
    editOther_->setPlaceholderText("opis miesta alebo evidenčné číslo vozidla");

    auto* box = named<QGroupBox>("gboxOther", "Iné");
    column(box)->addWidget(editOther_);
    return box;
}

void TformLocation::showLocation(const EKasa::Location& location)
{
    // Converted on the calling thread, so an exception from entriesOf reaches the caller before
    // any box has changed.
    const LocationEntries entries = entriesOf(location);
    // The lambda refers to the local entries, so synchronize must not return before it has run. It
    // sets every box, including those the new location leaves empty: old coordinates left standing
    // would win over a new address at the next save.
    platform::mainThread().synchronize([&] {
        editPosX_->setText(withLocalSeparator(entries.posX));
        editPosY_->setText(withLocalSeparator(entries.posY));
        editCity_->setText(QString::fromStdString(entries.city));
        editStreet_->setText(QString::fromStdString(entries.street));
        editHouseNumber_->setText(QString::fromStdString(entries.houseNumber));
        editPsc_->setText(QString::fromStdString(entries.psc));
        editPrn_->setText(QString::fromStdString(entries.prn));
        editOther_->setText(QString::fromStdString(entries.other));
    });
}

void TformLocation::enableSave()
{
    btnSave_->setEnabled(true);
}

void TformLocation::FormShow()
{
    editPosX_->setFocus();
}

std::unique_ptr<EKasa::Location> TformLocation::readLocation() const
{
    try {
        // toStdString gives UTF-8, which LocationEntries expects.
        return locationOf({.posX = editPosX_->text().toStdString(),
                           .posY = editPosY_->text().toStdString(),
                           .city = editCity_->text().toStdString(),
                           .street = editStreet_->text().toStdString(),
                           .houseNumber = editHouseNumber_->text().toStdString(),
                           .psc = editPsc_->text().toStdString(),
                           .prn = editPrn_->text().toStdString(),
                           .other = editOther_->text().toStdString()});
    } catch (const FmException& refusal) {
        // The refusal's text is in code page 1250, unlike the entries, and has to be converted for
        // display. Exceptions of other types pass through to the caller.
        showWarning(toUnicodeString(refusal.what()));
        return nullptr;
    }
}

// Without a model the click does nothing. A null location ends the condition before the model is
// asked to build a bill. If the job is not taken, the entries, the focus and the button stay as
// they are for another attempt.
void TformLocation::btnSaveClick()
{
    if (!model())
        return;
    const auto location = readLocation();
    if (location && wasTaken(model()->buildLocationBill(*location))) {
        // Not on to "Zrušiť", where the next Enter would close the form, nor back to this button once it is enabled.
        editPosX_->setFocus();
        // Has to follow the change of focus: Qt passes the focus on by itself when the widget that
        // holds it is disabled.
        btnSave_->setEnabled(false);
    }
}

}  // namespace nolta::qm3100::ui
