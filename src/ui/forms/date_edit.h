#pragma once

#include <QDateEdit>
#include <optional>

namespace nolta::qm3100::ui {

/// A date as it is written in Slovakia, with a calendar whose weeks begin on Monday.
class DateEdit : public QDateEdit {
public:
    explicit DateEdit(QDate minimum);
};

/// A date that may be left out. Delete empties it, and a digit, a step or a click starts again from today.
class OptionalDateEdit final : public DateEdit {
public:
    /// Begins empty, and shows the hint whenever it is.
    explicit OptionalDateEdit(const QString& hint);

    std::optional<QDate> chosenDate() const;

    void stepBy(int steps) override;

private:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void fillIfEmpty();
};

}  // namespace nolta::qm3100::ui
