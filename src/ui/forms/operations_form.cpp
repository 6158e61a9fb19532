/*
 * Keeps a cash document in step with the fields of the form and has it printed. setOperation
 * starts a fresh document before the form is shown, and FormShow then empties the fields and
 * refills the lists. A change of the amount or of a tender's value goes straight into document_
 * and on to updateRemainder, while the other texts are copied only at the press of the print
 * button. That press runs checkEntries and hands the job to the model. From then on isInFlight_
 * holds the form open until the callback reports the outcome.
 */
#include "ui/forms/operations_form.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QValidator>

#include "model/nolta_model.h"
#include "ui/common/handlers.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"
#include "ui/common/widgets.h"

namespace nolta::qm3100::ui {
namespace {

constexpr int kInvoiceNumberLength = 50;
constexpr int kFormWidth = 420;

// Knows no Intermediate state, so a keystroke that leaves a text typedCents cannot read is refused
// at once. Every beginning of an amount must therefore be readable itself, or the amount could not
// be typed.
class AmountValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& text, int&) const override { return typedCents(text.toStdString()) ? Acceptable : Invalid; }
};

QLineEdit* amountEdit(const QString& name)
{
    auto* edit = named<QLineEdit>(name);
    edit->setAlignment(Qt::AlignRight);
    edit->setValidator(new AmountValidator(edit));
    useDecimalKeys(edit);
    return edit;
}

// Unreadable text counts as 0, so the document cannot tell an empty field from a typed "0". Where
// that matters, checkEntries looks at the text itself.
Cents centsIn(const QLineEdit* edit)
{
    return typedCents(edit->text().toStdString()).value_or(0);
}

/// Without the zeros that an operator would not type: "12.3", "60".
std::string shortCentsText(Cents amount)
{
    std::string text = bll::centsText(amount);
    // The search stops at the decimal point, so only zeros behind it go: "12.30" becomes "12.3",
    // and "60.00" becomes "60." and then loses its point. Without a point in the text, "60" would
    // shrink to "6".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

QString amountCaption(CashOperation operation)
{
    switch (operation) {
    case CashOperation::Deposit:
        return "Hodnota vkladu";
    case CashOperation::Withdrawal:
        return "Hodnota výberu";
    // Payment and cancellation of an invoice share this caption; the title of gboxIssue_ tells
    // them apart.
    default:
        return "Hodnota faktúry s DPH";
    }
}

}  // namespace

// Members are initialised in the order of their declaration, and makeIssueBox() already uses
// editIssueNum_ and editPaymentType_. Both must stay declared before gboxIssue_.
TformOperations::TformOperations()
    : OperatorForm("formOperations", "Hotovostné operácie"),
      labelAmount_(asHeading(named<QLabel>("labelAmount"))),
      editAmount_(amountEdit("editAmount")),
      editIssueNum_(named<QLineEdit>("editIssueNum")),
      editPaymentType_(named<QLineEdit>("editPaymentType")),
      gboxIssue_(makeIssueBox()),
      comboPlatidla_(named<QComboBox>("comboPlatidla")),
      editValue_(amountEdit("editValue")),
      labelAmountLeft_(named<QLabel>("labelAmountLeft")),
      labelLeft_(asHeading(named<QLabel>("labelLeft"))),
      editDescription_(named<QLineEdit>("editDescription")),
      comboUser_(named<QComboBox>("comboUser")),
      buttonPrint_(asPrimary(named<QPushButton>("buttonPrint", "Vytlač doklad")))
{
    editAmount_->setFont(labelAmount_->font());
    editAmount_->setMinimumWidth(kFormWidth);
    comboUser_->setEditable(true);
    // A name that is not in the list may be typed, but it does not become an entry of the list.
    comboUser_->setInsertPolicy(QComboBox::NoInsert);

    QVBoxLayout* layout = column(this);
    // The window follows its size hint, so it shrinks when gboxIssue_ is hidden for a deposit or a
    // withdrawal.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(labelled(labelAmount_, editAmount_));
    layout->addWidget(gboxIssue_);
    layout->addWidget(makePaymentBox());
    layout->addLayout(labelled("Doplňujúca informácia", editDescription_));
    layout->addLayout(labelled(named<QLabel>("labelUser", "Vyhotovil:"), comboUser_));
    layout->addLayout(buttonRow({buttonPrint_}));

    on(editAmount_, &QLineEdit::textChanged, [this] { editAmountChange(); });
    on(editValue_, &QLineEdit::textChanged, [this] { editValueChange(); });
    on(comboPlatidla_, &QComboBox::currentIndexChanged, [this] { comboPlatidlaChange(); });
    on(buttonPrint_, &QPushButton::clicked, [this] { buttonPrintClick(); });
}

QGroupBox* TformOperations::makeIssueBox()
{
    editIssueNum_->setMaxLength(kInvoiceNumberLength);

    auto* box = named<QGroupBox>("gboxIssue");
    column(box)->addLayout(row({labelled(named<QLabel>("labelIssueNum", "Číslo faktúry"), editIssueNum_),
                                labelled(named<QLabel>("labelPaymentType", "Odberateľ"), editPaymentType_)}));
    return box;
}

QGroupBox* TformOperations::makePaymentBox()
{
    auto* remainder = new QHBoxLayout;
    remainder->addWidget(labelAmountLeft_, 1);
    remainder->addWidget(labelLeft_);

    auto* box = named<QGroupBox>("gboxPayment", "Platidlá");
    QVBoxLayout* layout = column(box);
    layout->addLayout(row({labelled(named<QLabel>("Label3", "Výber platidla"), comboPlatidla_),
                           labelled(named<QLabel>("Label4", "Hodnota platidla"), editValue_)}));
    layout->addLayout(remainder);
    return box;
}

void TformOperations::setOperation(CashOperation operation)
{
    // A form that is already open keeps its operation and all that was typed. Otherwise the new
    // document must be in place before showModal(), because FormShow reads its payments.
    if (!isVisible()) {
        document_ = {.operation = operation};
        labelAmount_->setText(amountCaption(operation));
        gboxIssue_->setTitle(operation == CashOperation::InvoiceCancellation ? "Storno faktúry" : "Úhrada faktúry");
        gboxIssue_->setVisible(document_.isInvoice());
    }
    showModal();
}

void TformOperations::FormShow()
{
    // editValue_ has to be empty before the tenders are filled in below. The first addItem selects
    // index 0 and so calls comboPlatidlaChange, which leaves an empty field alone.
    for (QLineEdit* edit : {editAmount_, editIssueNum_, editPaymentType_, editValue_, editDescription_})
        edit->clear();

    comboUser_->clear();
    for (const UserAccount& user : configurationLocator().users)
        comboUser_->addItem(toUnicodeString(user.name));
    // No user is preselected, so the operator has to choose or type the name.
    comboUser_->setCurrentIndex(-1);

    comboPlatidla_->clear();
    // The index in the list is also the index into document_.payments, so the labels must be added
    // in the model's order. Without a model the list stays empty.
    for (std::size_t i = 0; model() && i < document_.payments.size(); ++i)
        comboPlatidla_->addItem(toUnicodeString(model()->tenderLabels()[i]));

    editValue_->setText("0");
    updateRemainder();
    editAmount_->setFocus();
}

/// Enter skips what is optional, so that an amount and Enter twice make a deposit.
void TformOperations::keyPressEvent(QKeyEvent* event)
{
    const bool isEnter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isEnter && focusWidget() == editAmount_) {
        // Setting the text runs editValueChange, which books the whole amount on the chosen
        // tender. After "50" and Enter on a new deposit, the first tender holds 50 and the print
        // button has the focus.
        editValue_->setText(editAmount_->text());
        (document_.isInvoice() ? static_cast<QWidget*>(editIssueNum_) : buttonPrint_)->setFocus();
    } else if (isEnter && (focusWidget() == editValue_ || focusWidget() == editIssueNum_)) {
        buttonPrint_->setFocus();
    } else {
        OperatorForm::keyPressEvent(event);
    }
}

void TformOperations::editAmountChange()
{
    document_.amount = centsIn(editAmount_);
    updateRemainder();
}

void TformOperations::editValueChange()
{
    // The index is -1 while the list is empty, and then there is no payment to write to.
    if (const int tender = comboPlatidla_->currentIndex(); tender >= 0)
        document_.payments[tender] = centsIn(editValue_);
    updateRemainder();
}

void TformOperations::comboPlatidlaChange()
{
    // Shows what was already entered for the newly chosen tender. The new text comes back through
    // editValueChange, which stores it under the same tender, so it must be readable by typedCents
    // and stand for the same amount.
    if (const int tender = comboPlatidla_->currentIndex(); tender >= 0 && !editValue_->text().isEmpty())
        editValue_->setText(withLocalSeparator(shortCentsText(document_.payments[tender])));
}

void TformOperations::updateRemainder()
{
    // A remainder of exactly 0 counts as settled and is green. Below 0 an invoice asks for change
    // to be returned, but the figure itself is shown as it is, without turning its sign.
    const Cents remainder = document_.remainder();
    labelAmountLeft_->setText(document_.isInvoice() && remainder < 0 ? "Vrátiť" : "Zostáva uhradiť");
    labelLeft_->setText(withLocalSeparator(bll::centsText(remainder)));
    // On white, so that both colours can be read in the dark styles too.
    labelLeft_->setStyleSheet(QString("color: %1; background: white; border-radius: 4px; padding: 2px 6px")
                                  .arg(remainder <= 0 ? "#15803d" : "#c62828"));
}

bool TformOperations::checkEntries()
{
    // This case gives no message, only the focus. A "0" passes, since it was entered on purpose or
    // left from FormShow.
    if (editValue_->text().isEmpty()) {
        editValue_->setFocus();
        return false;
    }
    if (const auto refusal = document_.refusal(configurationLocator())) {
        showWarning(toUnicodeString(*refusal));
        return false;
    }
    // Deposits and withdrawals pass this loop untouched; only an invoice needs both its number and
    // an amount in the fields.
    for (QLineEdit* required : {editIssueNum_, editAmount_}) {
        if (document_.isInvoice() && required->text().isEmpty()) {
            showWarning("Musíte vyplniť hodnotu");
            required->setFocus();
            return false;
        }
    }
    return true;
}

void TformOperations::buttonPrintClick()
{
    // The texts must be in the document before checkEntries asks it for a refusal and before job()
    // is built from it.
    document_.invoiceNumber = ansiCString(editIssueNum_->text());
    document_.customer = ansiCString(editPaymentType_->text());
    document_.note = ansiCString(editDescription_->text());
    document_.preparedBy = ansiCString(comboUser_->currentText());
    if (!model() || !checkEntries())
        return;
    // The form closes only once the document stands, and nothing closes it before its fate is known. After a
    // failure, which the operator is shown, what was typed is still there to be printed again.
    const QPointer<TformOperations> form(this);
    // The form may be gone when the answer comes, so the callback holds a QPointer and does
    // nothing once that is null.
    const bool isTaken = wasTaken(model()->submitPrintJob(document_.job(configurationLocator()), [form](bool stands) {
        if (!form)
            return;
        // The flag is cleared first, because FormCloseQuery turns down every close while it is
        // set.
        form->isInFlight_ = false;
        if (stands)
            form->close();
    }));
    isInFlight_ = isInFlight_ || isTaken;  // A second press while its document is in flight is only refused.
}

}  // namespace nolta::qm3100::ui
