#include "ui/config/pages/expert_page.h"

#include <algorithm>

#include "foundation/lang.h"
#include "model/nolta_model.h"
#include "ui/common/message_box.h"
#include "ui/common/styles.h"
#include "ui/common/text.h"
#include "ui/config/pages/firmware_panel.h"

namespace nolta::qm3100::ui {
namespace {

/// Selects the first entry when none has that name.
void fill(QComboBox& combo, const std::vector<std::string>& entries, const std::string& selected)
{
    combo.clear();
    for (const std::string& entry : entries)
        combo.addItem(toUnicodeString(entry));
    combo.setCurrentIndex(std::max(0, combo.findText(toUnicodeString(selected))));
}

}  // namespace

ExpertPage::ExpertPage(PageContext& context) : ConfigPage(context, "cardExpert")
{
    Card& card = addCard();
    addProgram(card.addSection(Card::Left, "sectionProgram"));
    addPrinter(card.addSection(Card::Left, "sectionPrinter"));
    addJobs(card.addSection(Card::Right, "sectionJobs"));

    Section& formatting = card.addSection(Card::Right, "sectionFormatting");
    addFormatting(formatting);
    formatting.hide();
    card.add(Card::Left, new FirmwarePanel(context)).hide();
}

void ExpertPage::addProgram(Section& section)
{
    section.add("labelLang", comboLang_);
    section.add({"labelStyle", "Style"}, comboStyle_);
    section.add({"rgroupPriority", "Priorita procesu"},
                new RadioGroup("rgroupPriority",
                               {{"priorityLow", "Low"}, {"priorityNormal", "Normal"}, {"priorityHigh", "High"}}));
    section.addSwitch({"labelCanClose", "End Message"}, "swCanClose");
    section.addSwitch("labelMsg", "swShowMsg");

    on(comboLang_, &QComboBox::activated, [this] { Lang::loadLanguage(ansiCString(comboLang_->currentText())); });
    on(comboStyle_, &QComboBox::activated, [this] { comboStyleChange(); });
}

void ExpertPage::addPrinter(Section& section)
{
    btnTestDrawer_ = makeButton("btnTestDrawer", [this] { btnTestDrawerClick(); });
    btnSetTest_ = makeButton("btnSetTest", [this] {
        context_.usePrinter(*btnSetTest_, [this](bll::NoltaModel& model) { toggleTestMode(model); });
    });
    section.add("labelDrawer", comboDrawer_, btnTestDrawer_);
    section.add("labelTestMode", btnSetTest_, swTest_);
    swTest_->setReadOnly();
    section.addSwitch("labelBillCopy", "swBillCopy");
    section.addSwitch({"labelReleaseSocket", "Release Socket"}, "swReleaseSocket");
}

void ExpertPage::addJobs(Section& section)
{
    section.addSwitch("labelAccessControl", "swAccessControl");
    section.addSwitch("labelDeleteControl", "swDeleteControl");
    section.addSwitch("labelDebug", "swDebug");
    section.addSwitch({"labelDeas", "DEAS"}, "swDeas");
    section.addSwitch({"labelDelEscI", "Del ESC I"}, "swDelEscI");
    section.addSwitch({"LabelSendDc1", "ESC DC1"}, "swSendDC1");
    hideRow(section.addSwitch("labelCalcSum", "swCalcSum"));
    hideRow(section.addSwitch("labelSkuba", "swSkuba"));
    hideRow(section.addSwitch("labelCurrencies", "swCurrencies"));
}

void ExpertPage::addFormatting(Section& section)
{
    const QStringList decimals = {"0", "1", "2", "3"};
    ToggleSwitch* swDefFormat = section.addSwitch("labelDefFormat", "swDefFormat");
    for (QComboBox* precision : {section.add({"LabelFormJc", "JC"}, makeCombo("CB_PdmJc", decimals)),
                                 section.add({"LabelFormMn", "Množstvo"}, makeCombo("CB_PdmCount", decimals))}) {
        precision->setEnabled(false);
        connect(swDefFormat, &QAbstractButton::toggled, precision, &QWidget::setEnabled);
    }
    section.addSwitch({"LabelZeroLines", "Tlač nulových hodnôt"}, "swPrintZeroLines");
}

void ExpertPage::load(const Configuration& config)
{
    fill(*comboLang_, Lang::languages(), config.lang);
}

void ExpertPage::store(Configuration& config) const
{
    if (comboLang_->currentIndex() >= 0)
        config.lang = ansiCString(comboLang_->currentText());
}

void ExpertPage::translateCaptions()
{
    comboDrawer_->setItemText(comboDrawer_->count() - 1, translated("drawerCustom", "Zadané ručne"));
}

void ExpertPage::entered()
{
    fill(*comboStyle_, styleNames(), activeStyle());
    refreshTestMode();
}

void ExpertPage::restoreLanguage()
{
    const Configuration& config = configurationLocator();
    if (Lang::currentLanguage() != config.lang)
        Lang::loadLanguage(config.lang);
    load(config);
}

void ExpertPage::refreshTestMode()
{
    showTestMode(configurationLocator().printer.test);
    if (bll::NoltaModel* model = context_.model; model && model->isAccepting() && !context_.isSaving)
        context_.whenIdle([this, model] { showTestMode(model->isTestMode()); });
}

void ExpertPage::showTestMode(bool on)
{
    setCaption(*btnSetTest_,
               on ? Caption("cancelTestMode", "Cancel test mode") : Caption("btnSetTest", "Set test mode"));
    swTest_->setChecked(on);
}

void ExpertPage::toggleTestMode(bll::NoltaModel& model)
{
    const bool wanted = !model.isTestMode();
    model.setTestMode(wanted);
    const bool on = model.isTestMode();
    showTestMode(on);
    if (on != wanted)
        showWarning("Nepodarilo sa nastaviť test mód");
}

void ExpertPage::btnTestDrawerClick()
{
    context_.usePrinter(*btnTestDrawer_, [kind = comboDrawer_->currentIndex()](bll::NoltaModel& model) {
        if (kind >= 0)
            model.testCashDrawer(kind);
    });
}

void ExpertPage::comboStyleChange()
{
    showInformation(translated("styleAfterRestart", "Zmena štýlu sa prejaví až po reštarte aplikácie"));
    storeStyle(ansiCString(comboStyle_->currentText()));
}

}  // namespace nolta::qm3100::ui
