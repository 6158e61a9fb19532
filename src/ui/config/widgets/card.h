#pragma once

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>

#include "ui/config/widgets/controls.h"

namespace nolta::qm3100::ui {

/// A titled box of settings, one to a row. A row explains itself with the text of the key "<control's name>Hint".
class Section : public QFrame {
public:
    /// The title is the text of the key `name`; a language without it shows none.
    explicit Section(const char* name);

    /// The caption on the left; the control, and a button that belongs to it, on the right.
    template <typename Control>
    Control* add(const Caption& caption, Control* control, QWidget* beside = nullptr)
    {
        addRow(QBoxLayout::LeftToRight, caption, *control, beside);
        return control;
    }

    /// The caption above a control that takes the whole width.
    template <typename Control>
    Control* addWide(const Caption& caption, Control* control, QWidget* beside = nullptr)
    {
        addRow(QBoxLayout::TopToBottom, caption, *control, beside);
        return control;
    }

    ToggleSwitch* addSwitch(const Caption& caption, const char* name) { return add(caption, new ToggleSwitch(name)); }

    /// A row without a caption.
    void addWidget(QWidget* widget) { rows_->addWidget(widget, 1); }
    void addButtons(std::initializer_list<QWidget*> buttons);

private:
    void addRow(QBoxLayout::Direction direction, const Caption& caption, QWidget& control, QWidget* beside);

    QVBoxLayout* rows_;
};

/// Hides a control of a section together with its caption.
void hideRow(QWidget* control);

/// A sheet of sections in two columns, which scrolls when the screen is too small for it.
class Card : public QScrollArea {
public:
    enum Place { Left, Right };

    explicit Card(const char* name);

    Section& addSection(Place place, const char* name) { return add(place, new Section(name)); }

    template <typename Widget>
    Widget& add(Place place, Widget* widget)
    {
        // Each column ends in the stretch that keeps its sections at the top.
        columns_[place]->insertWidget(columns_[place]->count() - 1, widget);
        return *widget;
    }

private:
    const std::array<QVBoxLayout*, 2> columns_;
};

}  // namespace nolta::qm3100::ui
