/*
 * Turns the operator's choice of report into an interval and has the model print it, and prints
 * the copy of one document by its number. The fields are read at the click, and the printing
 * itself waits in whenIdle until the printer is free. Because that task may run after the click
 * handler has returned, errors are caught in two places: around the click for a bad choice, and
 * inside the task for a failed print.
 */
#include "ui/forms/prehlad_form.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/log.h"
#include "model/nolta_model.h"
#include "platform/calendar.h"
#include "ui/common/handlers.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"
#include "ui/common/widgets.h"
#include "ui/forms/date_edit.h"

namespace nolta::qm3100::ui {
namespace {

constexpr int kFieldsWidth = 380;

QLineEdit* documentNumberEdit(const QString& name)
{
    QLineEdit* edit = digitsEdit(name, kDocumentNumberLength);
    edit->setPlaceholderText("YYMMDD00001");
    edit->setText("0");
    return edit;
}

// An empty date stays empty here, and buildInterval decides what that means. The fields are turned
// back to the ranges of std::tm: months from 0 and years from 1900.
std::optional<std::time_t> midnightOf(const OptionalDateEdit* edit)
{
    const std::optional<QDate> date = edit->chosenDate();
    if (!date)
        return std::nullopt;
    return platform::fromLocalTime(
        {.tm_mday = date->day(), .tm_mon = date->month() - 1, .tm_year = date->year() - 1900});
}

/// No sale is at stake here, so a failure is only shown: it does not stop the taking of bills.
void showingFailure(const Handler& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        showErrorBox(toUnicodeString(error.what()));
    }
}

}  // namespace

TFormPrehlad::TFormPrehlad()
    : OperatorForm("FormPrehlad", "Súhrnné prehľady"),
      cbFilter_(named<QComboBox>("cbFilter")),
      calendarFrom_(named<OptionalDateEdit>("calendarFrom", "nezadaný")),
      calendarTo_(named<OptionalDateEdit>("calendarTo", "doteraz")),
      editNumberFrom_(documentNumberEdit("editNumberFrom")),
      editNumberTo_(documentNumberEdit("editNumberTo")),
      editCopyNum_(documentNumberEdit("editCopyNum"))
{
    QVBoxLayout* layout = column(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(makeReportBox());
    layout->addWidget(makeCopyBox());

    calendarFrom_->setDate(today());
    editNumberFrom_->setText(today().toString("yyMMdd") + "00001");
    // The filter was set before its signal was connected, so the fields must be enabled or
    // disabled once by hand.
    cbFilterChange();
}

QGroupBox* TFormPrehlad::makeReportBox()
{
    // The entries must stand in the order of the ReportKind values, because choice() casts the
    // index straight to that type.
    cbFilter_->addItems({"Podľa Dátumu", "Podľa Čísla dokladu", "Podľa Mesiaca"});
    cbFilter_->setCurrentIndex(static_cast<int>(ReportKind::Month));
    cbFilter_->setMinimumWidth(kFieldsWidth);
    on(cbFilter_, &QComboBox::currentIndexChanged, [this] { cbFilterChange(); });
    auto* btnPrint = asPrimary(named<QPushButton>("btnPrint", "Vytlač prehľad"));
    // buildInterval throws when the choice is incomplete, and this wrapper shows the operator why.
    on(btnPrint, &QPushButton::clicked, [this] { showingFailure([this] { btnPrintClick(); }); });

    auto* box = new QGroupBox("Prehľad");
    QVBoxLayout* layout = column(box);
    layout->addWidget(cbFilter_);
    layout->addLayout(row({labelled("Datum Od", calendarFrom_), labelled("Datum Do", calendarTo_)}));
    layout->addLayout(row({labelled("Číslo Od", editNumberFrom_), labelled("Číslo Do", editNumberTo_)}));
    layout->addLayout(buttonRow({btnPrint}));
    return box;
}

QGroupBox* TFormPrehlad::makeCopyBox()
{
    auto* btnPrintCopy = named<QPushButton>("btnPrintCopy", "Vytlač kópiu");
    on(btnPrintCopy, &QPushButton::clicked, [this] { btnPrintCopyClick(); });
    QHBoxLayout* button = buttonRow({btnPrintCopy});
    // The field beside it has a label on top; at the bottom the button lines up with the field and
    // not with the label.
    button->setAlignment(btnPrintCopy, Qt::AlignBottom);

    auto* box = new QGroupBox("Kópia dokladu");
    column(box)->addLayout(row({labelled("Číslo dokladu", editCopyNum_), button}));
    return box;
}

// Reads the disabled fields too. That does no harm, since buildInterval uses only those that
// belong to the kind.
ReportChoice TFormPrehlad::choice() const
{
    return {.kind = static_cast<ReportKind>(cbFilter_->currentIndex()),
            .from = midnightOf(calendarFrom_),
            .to = midnightOf(calendarTo_),
            .fromNumber = ansiCString(editNumberFrom_->text()),
            .toNumber = ansiCString(editNumberTo_->text())};
}

/// On the choice of the report, not on the print button of the last one, where one Enter would print it again.
void TFormPrehlad::FormShow()
{
    cbFilter_->setFocus();
    whenIdle([this](bll::NoltaModel& model) {
        try {
            // All three number fields get the last bill number, so the starting values from the
            // constructor last only until the printer has answered. If it fails, they stay.
            const QString lastNumber = toUnicodeString(model.getPrinterInfo(true, false).billNumber);
            for (QLineEdit* edit : {editCopyNum_, editNumberFrom_, editNumberTo_})
                edit->setText(lastNumber);
        } catch (const std::exception&) {
            // The number is only a suggestion.
        }
    });
}

void TFormPrehlad::cbFilterChange()
{
    const ReportKind kind = choice().kind;
    // A month needs only a day within it, so the start date serves both Dates and Month, while the
    // end date serves Dates alone.
    calendarFrom_->setEnabled(kind != ReportKind::Numbers);
    calendarTo_->setEnabled(kind == ReportKind::Dates);
    editNumberFrom_->setEnabled(kind == ReportKind::Numbers);
    editNumberTo_->setEnabled(kind == ReportKind::Numbers);
}

void TFormPrehlad::btnPrintClick()
{
    // The interval is built at the click and kept in the task, so later changes to the fields do
    // not alter a waiting report. A bad choice throws here, before anything is queued.
    whenIdle([interval = buildInterval(choice())](bll::NoltaModel& model) {
        showingFailure([&] {
            try {
                model.printReport(interval);
            } catch (const std::exception& error) {
                logError(error);  // The sales database logs nothing of a failed closure itself.
                throw;
            }
        });
    });
}

void TFormPrehlad::btnPrintCopyClick()
{
    const std::string number = ansiCString(editCopyNum_->text());
    // The field admits digits only and caps their number, so what is left to catch is a number
    // that is too short, such as a lone "0".
    if (number.size() != kDocumentNumberLength)
        return showWarning("Zadané číslo dokladu nie je platné\r\nZadajte číslo v tvare YYMMDD00001");
    whenIdle([number](bll::NoltaModel& model) {
        showingFailure([&] {
            try {
                model.printParagonCopy(number);
            } catch (const std::exception& error) {
                logError(error);  // As the menu's copy of the last document logs it.
                throw;
            }
        });
    });
}

}  // namespace nolta::qm3100::ui
