/*
 * Builds the main window's panel of labels and fills it with the figures of one document. The
 * labels get fixed object names, by which the filling methods find them again; the VAT rows are
 * kept in rows_ instead. The constructor makes both groups before it calls showDocument, which
 * needs the labels and rows_ to exist. Captions are set by translateCaptions, which the
 * constructor does not call, but those with a VAT rate are written by showDocument.
 */
#include "ui/main_window/figures_panel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "foundation/constants.h"
#include "ui/common/text.h"
#include "ui/common/widgets.h"

namespace nolta::qm3100::ui {
namespace {

QLabel* caption(const QString& name, Qt::Alignment alignment = Qt::AlignLeft)
{
    QLabel* label = asHint(named<QLabel>(name));
    // setAlignment replaces the whole alignment, so the vertical part has to be given along with
    // the horizontal one.
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

QLabel* value(const QString& name, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* label = named<QLabel>(name);
    // Plain text keeps anything in a document's data that looks like markup from being
    // interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

QFrame* rule()
{
    auto* line = named<QFrame>("rule");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QGridLayout* gridIn(QGroupBox* group)
{
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(7);
    return grid;
}

/// The eye should fall on the amounts that are not zero.
void showAmount(QLabel* label, double amount)
{
    // The test below is made on this text, so an amount shown as 0.00 is not bold even if the
    // double is not exactly zero. It relies on formatAmount writing a point and two decimals.
    const std::string text = formatAmount(amount, 2);
    label->setText(toUnicodeString(text));
    QFont font = label->font();
    font.setBold(text != "0.00");
    label->setFont(font);
}

}  // namespace

FiguresPanel::FiguresPanel()
{
    setObjectName("panelMain");
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins({});
    layout->setVerticalSpacing(10);
    layout->addWidget(makeDocumentGroup(), 0, 0, 1, 3);
    layout->addWidget(makeAmountsGroup(), 1, 0, 1, 3);
    layout->addWidget(caption("Label1"), 2, 0);
    layout->addWidget(value("editRezim"), 2, 1);
    layout->addWidget(caption("labelListener", Qt::AlignRight), 2, 2);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(1, 1);
    showDocument(be::defaultFullInfo());
}

QGroupBox* FiguresPanel::makeDocumentGroup()
{
    auto* group = named<QGroupBox>("groupDocument");
    QGridLayout* grid = gridIn(group);
    grid->addWidget(caption("labelRec"), 0, 0);
    grid->addWidget(asHeading(value("editDoklNum")), 0, 1);
    grid->addWidget(asHeading(value("editBl", Qt::AlignRight)), 0, 2);
    grid->addWidget(caption("labelDate"), 1, 0);
    grid->addWidget(value("Edit_datum"), 1, 1);
    grid->addWidget(value("Edit_cas", Qt::AlignRight), 1, 2);
    grid->addWidget(caption("labelUid"), 2, 0);
    grid->addWidget(value("editUid"), 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    return group;
}

QGroupBox* FiguresPanel::makeAmountsGroup()
{
    auto* group = named<QGroupBox>("groupAmounts");
    QGridLayout* grid = gridIn(group);
    grid->addWidget(caption("labelTurnover", Qt::AlignRight), 0, 1);
    grid->addWidget(caption("labelVat", Qt::AlignRight), 0, 2);
    int line = 0;
    for (VatRow& row : rows_) {
        const QString number = QString::number(++line);
        row = {caption("LabelDph" + number), value("editObrat" + number, Qt::AlignRight),
               value("editDph" + number, Qt::AlignRight)};
        grid->addWidget(row.caption, line, 0);
        grid->addWidget(row.amount, line, 1);
        grid->addWidget(row.tax, line, 2);
    }
    grid->addWidget(rule(), ++line, 0, 1, 3);
    // The first pair is spelled out so that the list's type can be deduced from it.
    for (const auto& [captionName, valueName] : {std::pair{"Label16", "editOsl"}, {"labelFa", "editFa"}}) {
        grid->addWidget(caption(captionName), ++line, 0);
        grid->addWidget(value(valueName, Qt::AlignRight), line, 1);
    }
    for (const int column : {0, 1, 2})
        grid->setColumnStretch(column, 1);
    return group;
}

void FiguresPanel::showDocument(const be::FullInfo& info)
{
    setText("editUid", toUnicodeString(info.uid));
    setText("editBl", toUnicodeString(info.billMonthNumber));
    setText("editDoklNum", toUnicodeString(info.billNumber));
    setText("Edit_datum", toUnicodeString(info.date));
    setText("Edit_cas", toUnicodeString(info.time));

    // Which level a row shows depends on the printer model. If taxed[0] is 1, the first row takes
    // vatRate[1], amount[1] and tax[1]. taxed must have an entry for each of rows_.
    const PanelLevels levels = panelLevels(static_cast<dal::PrinterModel>(info.model));
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        const std::size_t level = levels.taxed[row];
        rows_[row].caption->setText("Obr. " + QString::number(info.vatRate[level]) + "%");
        showAmount(rows_[row].amount, info.amount[level]);
        showAmount(rows_[row].tax, info.tax[level]);
    }
    showAmount(findChild<QLabel*>("editOsl"), info.amount[levels.exempt]);
    showAmount(findChild<QLabel*>("editFa"), info.invoiceAmount);
}

void FiguresPanel::showConnections(const Configuration& config)
{
    const auto name = kConnectionTypeNames.find(static_cast<int>(config.printerType));
    // A connection type without a name leaves the previous text in place.
    if (name != kConnectionTypeNames.end())
        setText("editRezim", toUnicodeString(name->second));
    setText("labelListener", toUnicodeString(listenerText(config)));
}

void FiguresPanel::translateCaptions()
{
    findChild<QGroupBox*>("groupDocument")->setTitle(translated("mainLastDocument", "Posledný doklad"));
    findChild<QGroupBox*>("groupAmounts")->setTitle(translated("mainAmounts", "Sumy v EUR"));
    setText("Label1", translated("mainConType", "Conn:"));
    setText("labelRec", translated("mainLabelRec", "Receipt:"));
    setText("labelDate", translated("mainLabelDate", "Date:"));
    setText("labelUid", "UID:");
    setText("labelTurnover", translated("mainTurnover", "Obrat"));
    setText("labelVat", translated("mainVat", "DPH"));
    setText("Label16", translated("mainExempt", "Oslob."));
    setText("labelFa", translated("mainInvoice", "FA"));
}

void FiguresPanel::setText(const char* name, const QString& text)
{
    // findChild also searches nested widgets, so labels inside the groups are found. For an
    // unknown name it gives null, so the name must be one given to a QLabel when the panel was
    // built.
    findChild<QLabel*>(name)->setText(text);
}

}  // namespace nolta::qm3100::ui
