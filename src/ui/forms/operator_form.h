#pragma once

#include <QDate>
#include <functional>
#include <string_view>

#include "ui/common/form.h"

class QHBoxLayout;
class QLabel;
class QLayout;
class QVBoxLayout;

namespace nolta::qm3100::ui {

/// A form from which the operator has something printed or registered.
class OperatorForm : public Form {
public:
    using Form::Form;

protected:
    /// Passes on the model's answer to a job, and tells the operator when it is no.
    static bool wasTaken(bool answer);

    /// Runs the task, guarded, as soon as the printer is free. Nothing happens without a model.
    void whenIdle(std::function<void(bll::NoltaModel&)> task);
};

/// A number that was written with a decimal point, with the separator of the user's locale in its place.
QString withLocalSeparator(std::string_view number);

QDate today();

/// A field for at most that many digits.
QLineEdit* digitsEdit(const QString& name, int length);

/// The layout of a window or a group, with the spacing that all these forms share.
QVBoxLayout* column(QWidget* owner = nullptr);

/// The control under its label, which gives it the focus and its name for a screen reader.
QLayout* labelled(QLabel* label, QWidget* control);
QLayout* labelled(const QString& caption, QWidget* control);

/// Fields side by side, equally wide.
QHBoxLayout* row(std::initializer_list<QLayout*> fields);

/// Buttons at the right edge.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons);

}  // namespace nolta::qm3100::ui
