#include "ui/config/pages/print_format_page.h"

#include <QSpinBox>

#include "ui/config/pages/email_group.h"

namespace nolta::qm3100::ui {
namespace {

/// A command that can be added to the header or the footer: the text of a field, or else a fixed one.
struct ReadySequence {
    const char* entry;
    const char* field;
    const char* bytes = nullptr;
};

constexpr ReadySequence kReadySequences[] = {
    {"NORMAL", "editNormalFont"},
    {"BOLD", "editBoldFont"},
    {"HIGH", "editHighFont"},
    {"PRN INIT", "editInitSeq"},
    {"OPEN DRW. EPSON 4-2", nullptr, "0x1B,0x70,0x30,0x14,0x96"},
    {"OPEN DRW. EPSON 4-5", nullptr, "0x1B,0x70,0x31,0x14,0x96"},
    {"OPEN DRW. STAR 4-2", nullptr, "0x1B,0x07,0x14,0x0A,0x07"},
    {"OPEN DRW. STAR 4-5", nullptr, "0x1A"},
    {"CUTTER", "editCut"},
    {"OPEN DRW. Custom", "editOpenDrw"},
};

constexpr int kPaymentTenders = 8;

}  // namespace

PrintFormatPage::PrintFormatPage(PageContext& context)
    : ConfigPage(context, "cardPx2100", "cpanelDUr2100"), gbEmail_(new EmailGroup(context))
{
    addSettingsCard(addCard("cardDUr2100Settings", "btnDUr2100Settings"));
    addHeaderFooterCard(addCard("cardHeaderFooter", "btnHeaderFooter"));
    Card& tenders = addCard("cardTenders", "btnTenders");
    addTenders(tenders.addSection(Card::Left, "labelTenders"));
    addRounding(tenders.addSection(Card::Right, "sectionRounding"));
}

void PrintFormatPage::addSettingsCard(Card& card)
{
    Section& lines = card.addSection(Card::Left, "sectionLines");
    lines.add("labelOutWidth", makeNumberEdit("editOutWidth", 40, 3));
    lines.add("labelSum", makeEdit("editSumaStr"));
    lines.add("labelOutSumWidth", makeNumberEdit("editSumOutWidth", 27, 3));

    Section& qr = card.addSection(Card::Left, "sectionQr");
    qr.addSwitch({"labelEpson", "Star / Epson"}, "swEpson");
    qr.addSwitch({"labelQrGraphic", "Nativ / Graph"}, "swQrGraphic");

    card.addSection(Card::Left, "sectionXml").addSwitch({"labelStoreXml", "XML - Ukladanie správ"}, "swStoreXml");
    card.add(Card::Right, gbEmail_);
}

void PrintFormatPage::addHeaderFooterCard(Card& card)
{
    Section& texts = card.addSection(Card::Left, "sectionHeaderFooter");
    insertionTarget_ = texts.addWide("labelHeader", makeMemo("memoCustomHeader"));
    for (QPlainTextEdit* memo : {insertionTarget_, texts.addWide("labelFooter", makeMemo("memoCustomFooter"))}) {
        memo->setFixedHeight(140);
        onEnter(*memo, [this, memo] { insertionTarget_ = memo; });
    }

    for (const ReadySequence& sequence : kReadySequences)
        comboCustomSeq_->addItem(sequence.entry);
    comboCustomSeq_->setCurrentIndex(-1);
    texts.addWide({"labelCustomSeq", "Pridaj sekvenciu"}, comboCustomSeq_);
    on(comboCustomSeq_, &QComboBox::activated, [this] { comboCustomSeqChange(); });

    addSequences(card.addSection(Card::Right, "sectionSequences"));
}

void PrintFormatPage::addSequences(Section& section)
{
    section.addWide("labelPrnInit", makeEdit("editInitSeq"));
    section.addWide("labelFontNorm", makeEdit("editNormalFont"));
    section.addWide("labelFontHigh", makeEdit("editHighFont"));
    section.addWide("labelFontBold", makeEdit("editBoldFont"));
    section.addWide("labelOpenDrw", makeEdit("editOpenDrw"));
    section.addWide("labelCutter", makeEdit("editCut"));
}

void PrintFormatPage::addTenders(Section& section)
{
    const auto addTender = [&section](int number, const QString& caption) {
        QLineEdit* edit = makeEdit(QString("editPlat%1").arg(number));
        restrictTyping(*edit, ".{0,20}");
        edit->setFixedWidth(260);
        return section.add({edit->objectName(), caption}, edit);
    };
    for (int number = 1; number <= kPaymentTenders; ++number)
        addTender(number, QString("%1.").arg(number));
    addTender(9, "RND")->setEnabled(false);
    hideRow(addTender(10, "10."));
}

void PrintFormatPage::addRounding(Section& section)
{
    ToggleSwitch* swRound = section.addSwitch({"labelRoundUse", "Automatické zaokrúhlenie aktivované"}, "swRound");
    swRound->setReadOnly();
    swRound->setEnabled(false);
    section.add({"labelRoundTendre", "Zaokrúhlovať platidlo"}, named<QSpinBox>("roundTendre"))
        ->setRange(1, kPaymentTenders);
    section.addSwitch({"labelRoundBoth", "Zaokrúhlenie zápornej hotovosti "}, "swRoundBoth");
    section.addSwitch({"labelCalcCash", "Prepočet Hotovosti"}, "swCalcCash");
    hideRow(section.add({"labelRoundDate", "Dátum aktivácie zaokrúhlenia"}, makeDatePicker("roundDatePicker")));
}

void PrintFormatPage::comboCustomSeqChange()
{
    if (comboCustomSeq_->currentIndex() < 0)
        return;
    const ReadySequence& sequence = kReadySequences[comboCustomSeq_->currentIndex()];
    insertionTarget_->moveCursor(QTextCursor::End);
    if (!insertionTarget_->textCursor().atBlockStart())
        insertionTarget_->insertPlainText("\n");
    insertionTarget_->insertPlainText(sequence.field ? findChild<QLineEdit*>(sequence.field)->text() : sequence.bytes);
}

}  // namespace nolta::qm3100::ui
