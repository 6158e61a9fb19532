#include "ui/forms/date_edit.h"

#include <QCalendarWidget>
#include <QKeyEvent>

#include "ui/forms/operator_form.h"

namespace nolta::qm3100::ui {
namespace {

/// A spin box has no empty state, but shows a text of its own for its minimum.
const QDate kNoDate(1999, 12, 31);

/// Left to itself, a calendar under a style sheet cuts off its last week.
constexpr QSize kSmallestCalendar(260, 210);

}  // namespace

DateEdit::DateEdit(QDate minimum)
{
    setDisplayFormat("dd.MM.yyyy");
    setMinimumDate(minimum);
    setKeyboardTracking(false);
    setCalendarPopup(true);
    calendarWidget()->setMinimumSize(kSmallestCalendar);
    calendarWidget()->setLocale(QLocale::Slovak);
    calendarWidget()->setFirstDayOfWeek(Qt::Monday);
}

OptionalDateEdit::OptionalDateEdit(const QString& hint) : DateEdit(kNoDate)
{
    setSpecialValueText(hint);
    setDate(kNoDate);
}

std::optional<QDate> OptionalDateEdit::chosenDate() const
{
    return date() == kNoDate ? std::nullopt : std::optional(date());
}

void OptionalDateEdit::stepBy(int steps)
{
    if (chosenDate())
        DateEdit::stepBy(steps);
    else
        fillIfEmpty();
}

void OptionalDateEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete)
        return setDate(kNoDate);
    if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9)
        fillIfEmpty();
    DateEdit::keyPressEvent(event);
}

void OptionalDateEdit::mousePressEvent(QMouseEvent* event)
{
    fillIfEmpty();
    DateEdit::mousePressEvent(event);
}

void OptionalDateEdit::fillIfEmpty()
{
    if (chosenDate())
        return;
    setDate(today());
    setSelectedSection(DaySection);
}

}  // namespace nolta::qm3100::ui
