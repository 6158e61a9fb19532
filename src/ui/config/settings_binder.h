#pragma once

#include <QString>
#include <map>
#include <stdexcept>
#include <string>

#include "settings/configuration.h"

class QWidget;

namespace nolta::qm3100::ui {

/// A control holds something other than a number that its setting can take. The text is for the operator.
class InvalidNumber : public std::runtime_error {
public:
    explicit InvalidNumber(QWidget& control);

    QWidget& control() const { return *control_; }

private:
    QWidget* control_;
};

/// Carries the settings of settings_table.h between the record and the controls below one widget.
///
/// Only what the operator has edited is stored. A value that its control cannot show faithfully therefore survives
/// a save, and so does one that the POS has changed since the controls were loaded.
class SettingsBinder {
public:
    explicit SettingsBinder(QWidget& root) : root_(root) {}

    void load(Configuration config);

    /// Raises `InvalidNumber`, perhaps half-way.
    void store(Configuration& config) const;

    /// What the controls hold now counts as not edited.
    void markStored();

private:
    struct Binding {
        QWidget* control;
        QString unedited;
    };

    QWidget& root_;
    std::map<std::string, Binding> bindings_;
};

}  // namespace nolta::qm3100::ui
