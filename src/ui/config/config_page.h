#pragma once

#include <QButtonGroup>
#include <QStackedWidget>

#include "ui/config/page_context.h"
#include "ui/config/widgets/card.h"

namespace nolta::qm3100::ui {

/// One of several buttons of which exactly one is pressed. The arrow keys move among them.
QPushButton* makeChoiceButton(const Caption& caption, QButtonGroup& group, int id);

/// A page of the configuration window: one card, or several under a row of buttons.
class ConfigPage : public QWidget {
public:
    /// For the settings that are not one control each, and so not in settings_table.h.
    virtual void load(const Configuration&) {}
    virtual void store(Configuration&) const {}

    /// For the texts that are not captions, such as the entries of a list.
    virtual void translateCaptions() {}

    /// The page has come on view.
    virtual void entered() {}

    /// The button that opens the page. The page is enabled and disabled with it.
    void setButton(QAbstractButton& button) { button_ = &button; }
    void allow(bool allowed);

    /// If the control is on this page and within the operator's reach, brings it on view and gives it the focus.
    void reveal(QWidget& control);

protected:
    ConfigPage(PageContext& context, const char* name, const char* stackName = "");

    /// The only card of a page.
    Card& addCard();
    Card& addCard(const char* name, const Caption& button);

    /// Puts a widget between the row of buttons and the cards.
    void addAboveCards(QWidget* widget);

    QAbstractButton& cardButton(int index) const { return *cardButtons_.button(index); }
    int currentCard() const { return cards_->currentIndex(); }

    PageContext& context_;
    QStackedWidget* const cards_;

private:
    QAbstractButton* button_ = nullptr;
    QButtonGroup cardButtons_;
    QWidget* const buttonRow_ = new QWidget;
};

}  // namespace nolta::qm3100::ui
