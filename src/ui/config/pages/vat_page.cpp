#include "ui/config/pages/vat_page.h"

#include "ekasa/model/vat.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "model/nolta_model.h"

namespace nolta::qm3100::ui {

VatPage::VatPage(PageContext& context)
    : ConfigPage(context, "cardDphEmail"), btnSaveDph_(makeButton("btnSaveDph", [this] { btnSaveDphClick(); }))
{
    Card& card = addCard();
    Section& current = card.addSection(Card::Left, "panelDph");
    Section& former = card.addSection(Card::Left, "sectionFormerVat");
    Section& coming = card.addSection(Card::Right, "sectionNewVat");
    const auto addRate = [this](Section& section, const char* name, const char* caption, int emptyValue = 0) {
        edits_.push_back(section.add({name, caption}, makeNumberEdit(name, emptyValue, 2)));
    };
    addRate(current, "editDph1", "Aktuálna - DPH1", 20);
    addRate(current, "editDph2", "Aktuálna - DPH2", 10);
    addRate(current, "editDphFree", "Oslobodená");
    addRate(current, "editDph3", "Aktuálna - DPH3");
    addRate(former, "editDph1O", "Pôvodná - DPH1");
    addRate(former, "editDph2O", "Pôvodná - DPH 2");
    addRate(former, "editDph3O", "Pôvodná - DPH3");
    addRate(coming, "editDph1N", "Nová - DPH1");
    addRate(coming, "editDph2N", "Nová - DPH2");
    addRate(coming, "editDph3N", "Nová - DPH3");
    edits_[EKasa::kTaxFreeLevel]->setEnabled(false);

    coming.add({"labelDphDate", "Dátum zmeny DPH"}, makeDatePicker("dphDatePicker"));
    coming.addButtons({btnSaveDph_});
    btnSaveDph_->hide();
}

void VatPage::load(const Configuration& config)
{
    showRates(config.vatRates, config.newVatRates);
    context_.whenIdle([this] { loadDphCard(); });
}

void VatPage::checkRates() const
{
    for (QLineEdit* edit : edits_) {
        if (!isDigits(edit->text().toStdString()))
            throw InvalidNumber(*edit);
    }
}

void VatPage::loadDphCard()
{
    bll::NoltaModel* model = context_.model;
    if (!model)
        return;
    try {
        const VatRates rates = model->getVatRates();
        const NewRates newRates = model->getNewVatRates();
        platform::mainThread().synchronize([&] { showRates(rates, newRates); });
    } catch (const FmException& error) {
        logError(error);  // A silent printer must not stand in the way of correcting its connection.
    }
}

void VatPage::showRates(const VatRates& rates, const NewRates& newRates)
{
    auto edit = edits_.begin();
    for (const unsigned short rate : rates)
        (*edit++)->setText(QString::number(rate));
    for (const unsigned short rate : newRates)
        (*edit++)->setText(QString::number(rate));
}

void VatPage::btnSaveDphClick()
{
    context_.usePrinter(*btnSaveDph_, [this](bll::NoltaModel&) {
        checkRates();
        loadDphCard();
    });
}

}  // namespace nolta::qm3100::ui
