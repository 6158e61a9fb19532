#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <vector>

#include "ui/common/handlers.h"
#include "ui/common/widgets.h"
#include "ui/config/widgets/caption.h"
#include "ui/config/widgets/toggle_switch.h"

// The controls of the configuration window. Each is made without a parent, and belongs to the layout that takes it.

namespace nolta::qm3100::ui {

QLabel* makeLabel(const Caption& caption);
QPushButton* makeButton(const Caption& caption, Handler onClick);
QLineEdit* makeEdit(const QString& name);
QLineEdit* makePasswordEdit(const char* name);

/// Takes digits only. It holds `emptyValue` at first, and again whenever it is left empty.
QLineEdit* makeNumberEdit(const char* name, int emptyValue, int maxDigits = 10);

/// Limits what can be typed. Unlike a maximum length, it never cuts a text that was loaded.
void restrictTyping(QLineEdit& edit, const QString& pattern);

QPlainTextEdit* makeMemo(const char* name);
QComboBox* makeCombo(const char* name, const QStringList& entries = {});
QDateEdit* makeDatePicker(const char* name);

/// The handler runs when the control gets the focus, or loses it. A popup does not count.
void onEnter(QWidget& control, Handler handler);
void onExit(QWidget& control, Handler handler);

/// A drop-down list whose entries are the values themselves. It always offers the value that it is set to.
class ValueList : public QComboBox {
public:
    explicit ValueList(const char* name, const QStringList& entries = {});

    void setValue(const QString& value);

    /// The value stays.
    void setEntries(const QStringList& entries);
};

/// A row of radio buttons.
class RadioGroup : public QWidget {
public:
    RadioGroup(const char* name, const std::vector<Caption>& choices);

    /// -1 while none is chosen.
    int index() const { return buttons_.checkedId(); }
    void setIndex(int index);

private:
    QButtonGroup buttons_;
};

}  // namespace nolta::qm3100::ui
