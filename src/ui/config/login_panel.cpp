#include "ui/config/login_panel.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "model/users.h"
#include "ui/common/icons.h"
#include "ui/common/text.h"
#include "ui/config/pages/users_page.h"

namespace nolta::qm3100::ui {

LoginPanel::LoginPanel(std::function<void(const UserAccount&)> loggedIn) : loggedIn_(std::move(loggedIn))
{
    setObjectName("panelLogin");
    comboLoginName_->setEditable(true);
    comboLoginName_->setInsertPolicy(QComboBox::NoInsert);
    comboLoginName_->setCompleter(nullptr);

    QSizePolicy keepRoom = labelWrongPass_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    labelWrongPass_->setSizePolicy(keepRoom);

    (new QVBoxLayout(this))->addWidget(makeBox(), 0, Qt::AlignCenter);
}

QWidget* LoginPanel::makeBox()
{
    auto* box = new QFrame;
    box->setProperty("section", true);
    box->setMinimumWidth(360);

    auto* logo = new QLabel;
    logo->setPixmap(programIcon().pixmap(56));

    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(32, 28, 32, 32);
    column->addWidget(logo, 0, Qt::AlignCenter);
    column->addWidget(asHeading(makeLabel("labelLogin"), 1.5), 0, Qt::AlignCenter);
    column->addSpacing(12);
    column->addWidget(makeLabel("labelLoginName"));
    column->addWidget(comboLoginName_);
    column->addSpacing(4);
    column->addWidget(makeLabel("labelLoginPass"));
    column->addLayout(makePasswordRow());
    column->addWidget(labelWrongPass_);
    column->addWidget(asPrimary(makeButton("buttonLogin", [this] { buttonLogInClick(); })));
    return box;
}

QLayout* LoginPanel::makePasswordRow()
{
    QPushButton* peek = makeButton({"Button2", "S"}, {});
    peek->setFocusPolicy(Qt::NoFocus);
    on(peek, &QPushButton::pressed, [this] { editLoginPass_->setEchoMode(QLineEdit::Normal); });
    on(peek, &QPushButton::released, [this] { editLoginPass_->setEchoMode(QLineEdit::Password); });

    auto* row = new QHBoxLayout;
    row->addWidget(editLoginPass_, 1);
    row->addWidget(peek);
    return row;
}

void LoginPanel::reset()
{
    listUsers(*comboLoginName_, configurationLocator());
    editLoginPass_->clear();
    labelWrongPass_->hide();
    // A password typed at once must not land in the name, where it would stand in clear text.
    (comboLoginName_->currentText().isEmpty() ? static_cast<QWidget*>(comboLoginName_) : editLoginPass_)->setFocus();
}

void LoginPanel::keyPressEvent(QKeyEvent* event)
{
    const bool isEnter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isEnter && focusWidget() == editLoginPass_)
        runGuarded([this] { buttonLogInClick(); });
    else
        event->ignore();
}

void LoginPanel::buttonLogInClick()
{
    const UserAccount* user = bll::authenticateUser(configurationLocator(), ansiCString(comboLoginName_->currentText()),
                                                    ansiCString(editLoginPass_->text()));
    labelWrongPass_->setHidden(user != nullptr);
    if (!user) {
        editLoginPass_->selectAll();
        editLoginPass_->setFocus();
        return;
    }
    editLoginPass_->clear();
    loggedIn_(*user);
}

}  // namespace nolta::qm3100::ui
