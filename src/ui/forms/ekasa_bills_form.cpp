#include "ui/forms/ekasa_bills_form.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "model/errors.h"
#include "model/nolta_model.h"
#include "ui/common/handlers.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"
#include "ui/common/widgets.h"
#include "ui/forms/filter_panel.h"

namespace nolta::qm3100::ui {
namespace {

using dal::PrinterModel;

constexpr int kAllDocuments = 0;
constexpr QSize kSmallestList(380, 280);
constexpr QSize kRowPadding(0, 10);

/// The CHDU lists a document as eighteen digits, which are easier to read apart.
class DocumentRow final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale&) const override
    {
        static const QRegularExpression kKey(R"(^(\d{4})(\d\d)(\d\d)(\d\d)(\d\d)(\d{6}))");
        return value.toString().replace(kKey, R"(\3.\2.\1    \4:\5    č. \6)");
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + kRowPadding;
    }
};

struct SendOutcome {
    bool wasPossible = true;
    bll::Errors errors;
};

void sendAllTask(bll::NoltaModel& model, SendOutcome& outcome)
{
    outcome.errors.attempt([&] {
        outcome.wasPossible = model.offlineSendPossible();
        if (outcome.wasPossible)
            model.sendOfflineBatch(kAllDocuments);
    });
}

}  // namespace

TformEkasaBills::TformEkasaBills()
    : OperatorForm("formEkasaBills", "eKasa - Neodoslané doklady"),
      listView_(named<QTreeWidget>("listView")),
      labelSummary_(asHint(named<QLabel>("labelSummary"))),
      btnSendAll_(asPrimary(named<QPushButton>("btnSendAll", "Vytlačiť všetky neodoslané správy")))
{
    auto* btnSend = named<QPushButton>("btnSend", "Filter");
    panelFilter_ = named<FilterPanel>("panelFilter", btnSend);
    makeList();

    auto* top = new QHBoxLayout;
    top->addWidget(listView_, 1);
    top->addWidget(panelFilter_);
    QHBoxLayout* bottom = buttonRow({btnSendAll_});
    bottom->insertWidget(0, labelSummary_);
    QVBoxLayout* layout = column(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    on(btnSend, &QPushButton::clicked, [this] { btnSendClick(); });
    on(btnSendAll_, &QPushButton::clicked, [this] { btnSendAllClick(); });
}

void TformEkasaBills::makeList()
{
    listView_->setHeaderLabel("Doklady");
    listView_->setItemDelegate(new DocumentRow(listView_));
    listView_->setRootIsDecorated(false);
    listView_->setAlternatingRowColors(true);
    listView_->setUniformRowHeights(true);
    listView_->setMinimumSize(kSmallestList);
    listView_->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* refresh = named<QAction>("Vyabloky1", "Obnoviť bločky", this);
    refresh->setShortcut(Qt::Key_F5);
    listView_->addAction(refresh);
    on(refresh, &QAction::triggered, [this] { refreshList(); });
}

void TformEkasaBills::setModel(bll::NoltaModel* newModel)
{
    if (!newModel && sendThread_.isRunning()) {
        model()->beginClosing();
        sendThread_.join();
    }
    OperatorForm::setModel(newModel);
}

void TformEkasaBills::showToPrint()
{
    panelFilter_->resetFilter();
    filter_ = panelFilter_->readFilter();
    showWith(true, "Vytlačiť doklady");
}

void TformEkasaBills::showToSend()
{
    filter_ = {};
    showWith(false, "Odoslať všetky doklady");
}

void TformEkasaBills::showWith(bool withFilter, const QString& buttonCaption)
{
    panelFilter_->setVisible(withFilter);
    if (model())
        showListFor(model()->printerModel());
    btnSendAll_->setText(buttonCaption);
    layout()->activate();
    resize(sizeHint());
    if (isVisible())
        refreshList();
    showModal();
}

/// Sending is all that the operator came for. The printout of a range starts from its filter, where one Enter does not
/// print at once.
void TformEkasaBills::FormShow()
{
    (panelFilter_->isVisibleTo(this) ? static_cast<QWidget*>(panelFilter_) : btnSendAll_)->setFocus();
    refreshList();
}

void TformEkasaBills::refreshList()
{
    whenIdle([this](bll::NoltaModel& model) { bll::runReported([&] { listDocuments(model); }); });
}

void TformEkasaBills::showListFor(PrinterModel printer)
{
    listView_->setVisible(printer == PrinterModel::Px2100);
    labelSummary_->setText(printer == PrinterModel::Px2100   ? ""
                           : printer == PrinterModel::Px3100 ? "Zoznam dokladov vedie tlačiareň."
                                                             : "Tlačiareň nie je pripojená.");
}

void TformEkasaBills::listDocuments(bll::NoltaModel& model)
{
    showListFor(model.printerModel());
    if (listView_->isHidden())
        return;
    const std::vector<std::string> documents = model.getOfflineDocuments(filter_);
    listView_->clear();
    for (const std::string& document : documents)
        new QTreeWidgetItem(listView_, {toUnicodeString(document)});
    labelSummary_->setText(QString("Počet dokladov: %1").arg(documents.size()));
}

void TformEkasaBills::btnSendClick()
{
    filter_ = panelFilter_->readFilter();
    refreshList();
}

void TformEkasaBills::btnSendAllClick()
{
    if (!model())
        return;
    // A PX3100 has one command for its offline documents, whichever the mode.
    if (!panelFilter_->isHidden() || model()->printerModel() == PrinterModel::Px3100)
        printDocuments();
    else
        sendAll();
}

void TformEkasaBills::printDocuments()
{
    whenIdle([this, filter = filter_](bll::NoltaModel& model) {
        if (bll::runReported([&] { model.printOfflineDocuments(filter); }))
            close();
    });
}

void TformEkasaBills::sendAll()
{
    const auto outcome = std::make_shared<SendOutcome>();
    const auto collect = [this, outcome] {
        if (outcome->wasPossible) {
            refreshList();
            outcome->errors.report(*UiLocator::get());
        } else {
            showWarning("Prostredie nie je pripravene na odoslanie offline dokladov");
            close();
        }
    };
    sendThread_.start([&model = *model(), outcome] { sendAllTask(model, *outcome); }, collect);
}

}  // namespace nolta::qm3100::ui
