/*
 * Turns the day, time and number ranges that the operator enters into one ChduDocumentFilter. Each
 * pair of controls has a handler that moves the upper bound when it has fallen below the lower
 * one; the handlers never move a lower bound. readFilter copies the widgets as they stand and
 * compares nothing itself, so it relies on those handlers having run.
 */
#include "ui/forms/filter_panel.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "ui/common/handlers.h"
#include "ui/common/widgets.h"
#include "ui/forms/date_edit.h"
#include "ui/forms/operator_form.h"

namespace nolta::qm3100::ui {
namespace {

using EKasa::ChduDocumentFilter;

const QDate kFirstDay(2021, 1, 1);
constexpr int kNumberDigits = 6;
constexpr unsigned kHighestNumber = 999'999;

QTimeEdit* timeEdit(const QString& name)
{
    auto* edit = named<QTimeEdit>(name);
    edit->setDisplayFormat("HH:mm");
    // Without tracking, timeChanged waits until the entry is finished, so a half-typed hour does
    // not make timeToChange move the upper time.
    edit->setKeyboardTracking(false);
    return edit;
}

QLineEdit* numberEdit(const QString& name)
{
    QLineEdit* edit = digitsEdit(name, kNumberDigits);
    edit->setPlaceholderText("0");
    return edit;
}

QGroupBox* rangeBox(const QString& title, QWidget* from, QWidget* to)
{
    auto* box = new QGroupBox(title);
    column(box)->addLayout(row({labelled("Od", from), labelled("Do", to)}));
    return box;
}

ChduDocumentFilter::Date dayOf(QDate date)
{
    return ChduDocumentFilter::Date(std::chrono::year(date.year()) / date.month() / date.day());
}

// Seconds since midnight: 23:59 gives 86340.
ChduDocumentFilter::TimeOfDay timeOf(const QTimeEdit* edit)
{
    return ChduDocumentFilter::TimeOfDay(QTime(0, 0).secsTo(edit->time()));
}

}  // namespace

FilterPanel::FilterPanel(QPushButton* btnSend)
    : dateFrom_(named<DateEdit>("dateFrom", kFirstDay)),
      dateTo_(named<DateEdit>("dateTo", kFirstDay)),
      timeFrom_(timeEdit("timeFrom")),
      timeTo_(timeEdit("timeTo")),
      editNumFrom_(numberEdit("editNumFrom")),
      editNumTo_(numberEdit("editNumTo"))
{
    QVBoxLayout* layout = column(this);
    layout->setContentsMargins({});
    layout->addWidget(rangeBox("Dátum", dateFrom_, dateTo_));
    layout->addWidget(rangeBox("Čas", timeFrom_, timeTo_));
    layout->addWidget(rangeBox("Číslo dokladu", editNumFrom_, editNumTo_));
    layout->addWidget(btnSend);
    layout->addStretch();
    setFocusProxy(dateFrom_);  // Where a filter is typed first.

    for (QDateEdit* edit : {dateFrom_, dateTo_})
        on(edit, &QDateEdit::dateChanged, [this] { dateFromChange(); });
    for (QTimeEdit* edit : {timeFrom_, timeTo_})
        on(edit, &QTimeEdit::timeChanged, [this] { timeToChange(); });
    on(editNumFrom_, &QLineEdit::textChanged, [this] { editNumFromChange(); });
    // Not at every key: the first digits of an upper number are nearly always too small.
    on(editNumTo_, &QLineEdit::editingFinished, [this] { editNumFromChange(); });
}

void FilterPanel::resetFilter()
{
    // The lower bound goes back to its earliest value before the upper one is set, so a late start
    // left from the last use cannot push the new end away.
    dateFrom_->setDate(kFirstDay);
    dateTo_->setDate(today());
    timeFrom_->setTime({0, 0});
    timeTo_->setTime({23, 59});
    editNumFrom_->clear();
    editNumTo_->clear();
}

ChduDocumentFilter FilterPanel::readFilter() const
{
    ChduDocumentFilter filter(dayOf(kFirstDay));
    filter.setDates(dayOf(dateFrom_->date()), dayOf(dateTo_->date()));
    filter.setTimes(timeOf(timeFrom_), timeOf(timeTo_));
    filter.setNumbers(editNumFrom_->text().toUInt(), editNumTo_->text().toUInt());
    return filter;
}

// Serves both date controls. Setting the upper date emits dateChanged again, but the second run
// finds the dates in order and stops.
void FilterPanel::dateFromChange()
{
    if (dateFrom_->date() > dateTo_->date())
        dateTo_->setDate(dateFrom_->date().addDays(1));
}

void FilterPanel::timeToChange()
{
    if (timeFrom_->time() > timeTo_->time())
        timeTo_->setTime(timeFrom_->time());
}

// An empty box counts as 0. Typing 12 as the lower number into empty boxes first gives an upper
// number of 2, then 13. At 999999 the upper number stays 999999, because one more would need a
// seventh digit.
void FilterPanel::editNumFromChange()
{
    const unsigned lower = editNumFrom_->text().toUInt();
    if (lower > editNumTo_->text().toUInt())
        editNumTo_->setText(QString::number(std::min(lower + 1, kHighestNumber)));
}

}  // namespace nolta::qm3100::ui
