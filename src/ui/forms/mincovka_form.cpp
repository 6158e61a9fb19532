/*
 * Adds up counted cash and prints the count. Each face value has a box for its number of pieces,
 * and a change in one of them computes the total anew from all boxes. No sum is stored: the total
 * and the printout both read the boxes through counted. Euros and cents stay in separate lists
 * throughout, because a face value carries no unit and 5 occurs in both.
 */
#include "ui/forms/mincovka_form.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "model/nolta_model.h"
#include "ui/common/handlers.h"
#include "ui/common/widgets.h"

namespace nolta::qm3100::ui {
namespace {

// The order here is the order of the rows on the form, and the first euro value is the box that
// gets the focus.
constexpr int kEuroValues[] = {1, 2, 5, 10, 20, 50, 100, 200, 500};
constexpr int kCentValues[] = {1, 2, 5, 10, 20, 50};

/// As many as the printout's column holds.
constexpr int kCountDigits = 7;

/// Hands the focus on after a click, so that an Enter which follows does not print again but the keyboard still
/// reaches the form.
class PrintButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

    // Null leaves the focus where it is.
    QWidget* focusAfterClick = nullptr;

private:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base class emits clicked in here, so the print job has been handed over before the
        // focus moves. A press from the keyboard does not pass through this handler.
        QPushButton::mouseReleaseEvent(event);
        if (focusAfterClick)
            focusAfterClick->setFocus();
    }
};

}  // namespace

TformMincovka::TformMincovka()
    : OperatorForm("formMincovka", "Mincovka"), labelAmount_(asHeading(named<QLabel>("labelAmount"), 1.7))
{
    auto* euroGroup = new QGroupBox("Eurá");
    auto* centGroup = new QGroupBox("Centy");
    auto* button = named<PrintButton>("Button1", "Tlač");
    asPrimary(button);
    // The euro boxes must exist before the next line takes the first of them; front on an empty
    // list would be undefined.
    euros_ = makeBoxes(euroGroup, kEuroValues, "editEuro", "EUR");
    button->focusAfterClick = euros_.front().edit;  // Where each showing begins.
    cents_ = makeBoxes(centGroup, kCentValues, "editCent", "Cent");

    QVBoxLayout* left = column();
    left->addWidget(euroGroup);
    QVBoxLayout* right = column();
    right->addWidget(centGroup);
    right->addWidget(makeTotalBox(), 1);

    QVBoxLayout* layout = column(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(row({left, right}));
    layout->addLayout(buttonRow({button}));

    on(button, &QPushButton::clicked, [this] { Button1Click(); });
}

// The grid's parent is the group, and every box reports to the same handler. The values are read
// during the call and copied into the result, so the span need not outlive it.
TformMincovka::CountBoxes TformMincovka::makeBoxes(QGroupBox* group, std::span<const int> faceValues,
                                                   const QString& name, const QString& unit)
{
    auto* grid = new QGridLayout(group);
    CountBoxes boxes;
    for (const int faceValue : faceValues) {
        QLineEdit* edit = digitsEdit(name + QString::number(faceValue), kCountDigits);
        edit->setAlignment(Qt::AlignRight);
        on(edit, &QLineEdit::textChanged, [this] { editCent1Change(); });
        auto* label = new QLabel(QString("x %1 %2").arg(faceValue).arg(unit));
        label->setBuddy(edit);

        // The number of boxes made so far is the row of the next one: for 5 EUR two boxes exist
        // already, so it goes to row 2, counted from 0.
        const int line = static_cast<int>(boxes.size());
        grid->addWidget(edit, line, 0);
        grid->addWidget(label, line, 1);
        boxes.push_back({faceValue, edit});
    }
    return boxes;
}

QGroupBox* TformMincovka::makeTotalBox()
{
    auto* box = named<QGroupBox>("gboxTop", "Celkom");
    auto* layout = new QHBoxLayout(box);
    layout->addStretch();
    layout->addWidget(labelAmount_);
    layout->addWidget(asHint(new QLabel("EUR")));
    return box;
}

// Returns an entry for every box, also for an empty one, whose text converts to 0. Seven digits
// give at most 9999999, which fits an int.
std::vector<bll::CountedMoney> TformMincovka::counted(const CountBoxes& boxes)
{
    std::vector<bll::CountedMoney> money;
    for (const auto& [faceValue, edit] : boxes)
        money.push_back({faceValue, edit->text().toInt()});
    return money;
}

void TformMincovka::FormShow()
{
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->clear();
    // Clearing a box that is already empty emits no signal, so at the first showing nothing else
    // would write the total.
    editCent1Change();
    euros_.front().edit->setFocus();
}

// Three pieces of 2 EUR and four of 50 Cent come to 8 euros.
void TformMincovka::editCent1Change()
{
    labelAmount_->setText(withLocalSeparator(bll::centsText(bll::countedTotal(counted(euros_), counted(cents_)))));
}

// The printout is composed from the boxes as they stand and submitted if there is a model. The
// boxes keep their counts whether or not the job was taken, so it can be printed again.
void TformMincovka::Button1Click()
{
    bll::CashPrintout printout(configurationLocator());
    printout.printCoinCounting(counted(euros_), counted(cents_));
    if (model())
        wasTaken(model()->submitPrintJob(printout.text()));
}

}  // namespace nolta::qm3100::ui
