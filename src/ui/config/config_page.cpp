#include "ui/config/config_page.h"

namespace nolta::qm3100::ui {

QPushButton* makeChoiceButton(const Caption& caption, QButtonGroup& group, int id)
{
    QPushButton* button = makeButton(caption, {});
    button->setCheckable(true);
    group.addButton(button, id);
    return button;
}

ConfigPage::ConfigPage(PageContext& context, const char* name, const char* stackName)
    : context_(context), cards_(named<QStackedWidget>(stackName))
{
    setObjectName(name);
    context.addPage(*this);

    auto* buttons = new QHBoxLayout(buttonRow_);
    buttons->setContentsMargins({});
    buttons->setSpacing(0);
    buttons->addStretch();
    buttonRow_->setProperty("tabs", true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(12);
    column->addWidget(buttonRow_);
    column->addWidget(cards_, 1);
    connect(&cardButtons_, &QButtonGroup::idToggled, cards_, [this](int index, bool pressed) {
        if (pressed)
            cards_->setCurrentIndex(index);
    });
}

Card& ConfigPage::addCard()
{
    auto* card = new Card("");
    cards_->addWidget(card);
    buttonRow_->hide();
    return *card;
}

Card& ConfigPage::addCard(const char* name, const Caption& button)
{
    auto* card = new Card(name);
    const int index = cards_->addWidget(card);
    QPushButton* tab = makeChoiceButton(button, cardButtons_, index);
    static_cast<QBoxLayout*>(buttonRow_->layout())->insertWidget(index, tab);
    if (index == 0)
        tab->setChecked(true);
    return *card;
}

void ConfigPage::addAboveCards(QWidget* widget)
{
    static_cast<QBoxLayout*>(layout())->insertWidget(1, widget);
}

void ConfigPage::allow(bool allowed)
{
    button_->setEnabled(allowed);
    setEnabled(allowed);
}

void ConfigPage::reveal(QWidget& control)
{
    if (!isAncestorOf(&control) || !isEnabled() || !button_ || button_->isHidden())
        return;
    button_->setChecked(true);
    for (QAbstractButton* tab : cardButtons_.buttons()) {
        if (cards_->widget(cardButtons_.id(tab))->isAncestorOf(&control))
            tab->setChecked(true);
    }
    control.setFocus();
}

}  // namespace nolta::qm3100::ui
