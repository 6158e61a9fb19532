#include "ui/config/settings_binder.h"

#include <QSpinBox>
#include <type_traits>
#include <utility>

#include "foundation/lang.h"
#include "platform/calendar.h"
#include "ui/common/text.h"
#include "ui/config/settings_table.h"
#include "ui/config/widgets/controls.h"

namespace nolta::qm3100::ui {
namespace {

// Between a control and a setting every value is a text: a number in decimal, and a flag as 1 or 0.

const QDate kDayZero(1899, 12, 30);

void setValue(QWidget* control, const QString& value)
{
    const int number = value.toInt();
    if (auto* edit = dynamic_cast<QLineEdit*>(control))
        edit->setText(value);
    else if (auto* memo = dynamic_cast<QPlainTextEdit*>(control))
        memo->setPlainText(value);
    else if (auto* toggle = dynamic_cast<ToggleSwitch*>(control))
        toggle->setChecked(number == 1);
    else if (auto* list = dynamic_cast<ValueList*>(control))
        list->setValue(value);
    else if (auto* combo = dynamic_cast<QComboBox*>(control))
        combo->setCurrentIndex(number);
    else if (auto* picker = dynamic_cast<QDateEdit*>(control))
        picker->setDate(kDayZero.addDays(number != 0 ? number : platform::today()));
    else if (auto* spin = dynamic_cast<QSpinBox*>(control))
        spin->setValue(number + 1);  // People count from 1, the settings from 0.
    else
        dynamic_cast<RadioGroup&>(*control).setIndex(number);
}

QString valueOf(QWidget* control)
{
    if (auto* edit = dynamic_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* memo = dynamic_cast<QPlainTextEdit*>(control))
        return memo->document()
            ->toRawText()
            .replace(QChar::LineSeparator, "\r\n")
            .replace(QChar::ParagraphSeparator, "\r\n");
    if (auto* toggle = dynamic_cast<ToggleSwitch*>(control))
        return toggle->isChecked() ? "1" : "0";
    if (auto* list = dynamic_cast<ValueList*>(control))
        return list->currentText();
    if (auto* combo = dynamic_cast<QComboBox*>(control))
        return QString::number(combo->currentIndex());
    if (auto* picker = dynamic_cast<QDateEdit*>(control))
        return QString::number(kDayZero.daysTo(picker->date()));
    if (auto* spin = dynamic_cast<QSpinBox*>(control))
        return QString::number(spin->value() - 1);
    return QString::number(dynamic_cast<RadioGroup&>(*control).index());
}

template <typename T>
QString toValue(const T& setting)
{
    if constexpr (std::same_as<T, std::string>)
        return toUnicodeString(setting);
    else
        return QString::number(static_cast<qlonglong>(setting));
}

template <typename T>
T settingOf(QWidget& control)
{
    const QString value = valueOf(&control);
    if constexpr (std::same_as<T, std::string>) {
        return ansiCString(value);
    } else {
        bool isNumber = false;
        const qlonglong number = value.toLongLong(&isNumber);
        const auto setting = static_cast<T>(number);
        if (!isNumber || static_cast<qlonglong>(setting) != number)
            throw InvalidNumber(control);
        return setting;
    }
}

}  // namespace

InvalidNumber::InvalidNumber(QWidget& control)
    : std::runtime_error("'" + ansiCString(valueOf(&control)) + "' " +
                         Lang::translate("invalidNumber", "is not a valid integer value")),
      control_(&control)
{}

void SettingsBinder::load(Configuration config)
{
    settings_table::forEach(config, [this](const std::string& name, const auto& setting) {
        auto* control = root_.findChild<QWidget*>(QString::fromStdString(name));
        if (!control)
            throw std::logic_error("No control is named " + name);
        setValue(control, toValue(setting));
        bindings_[name] = {control, valueOf(control)};
    });
}

void SettingsBinder::store(Configuration& config) const
{
    settings_table::forEach(config, [this]<typename T>(const std::string& name, T& setting) {
        const auto& [control, unedited] = bindings_.at(name);
        if (valueOf(control) != unedited)
            setting = settingOf<T>(*control);
    });
}

void SettingsBinder::markStored()
{
    for (auto& [name, binding] : bindings_)
        binding.unedited = valueOf(binding.control);
}

}  // namespace nolta::qm3100::ui
