/*
 * Shows the printer's state as a picture with a heading, and beside it a hint and a moving
 * indicator while a receipt is in work. The two halves are independent: showState changes only the
 * picture and heading, showProcessing only the hint and indicator.
 */
#include "ui/main_window/state_panel.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/common/busy_indicator.h"
#include "ui/common/text.h"
#include "ui/common/widgets.h"

namespace nolta::qm3100::ui {
namespace {

constexpr int kPictureSize = 48;

QString stateText(TrayImage image)
{
    if (image == TrayImage::Attention)
        return translated("stateAttention", "Skontrolujte tlačiareň");
    if (image == TrayImage::Processing)
        return translated("stateProcessing", "Pokladnica pracuje");
    // Whatever is neither Attention nor Processing reads as ready, so a new image needs its own
    // case above.
    return translated("stateReady", "Pokladnica je pripravená");
}

}  // namespace

StatePanel::StatePanel()
    : picture_(new QLabel),
      labelState_(asHeading(named<QLabel>("labelState"), 1.4)),
      labelProcess_(asHint(named<QLabel>("labelProcess"))),
      indicatorProcess_(named<BusyIndicator>("indicatorProcess", 32))
{
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(labelState_);
    texts->addWidget(labelProcess_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(14);
    layout->addWidget(picture_);
    layout->addLayout(texts, 1);
    layout->addWidget(indicatorProcess_);
    // Starts at rest. No state is shown yet; the owner must call showState for the picture and the
    // heading.
    showProcessing(false);
}

void StatePanel::showState(TrayImage image)
{
    picture_->setPixmap(stateIcon(image).pixmap(kPictureSize));
    labelState_->setText(stateText(image));
}

void StatePanel::showProcessing(bool processing)
{
    // The text is fetched at each start of processing, so a change of language shows from the next
    // receipt on.
    labelProcess_->setText(processing ? translated("receiptProcessing", "Receipt is being proccessed") : QString());
    labelProcess_->setVisible(processing);
    indicatorProcess_->setAnimating(processing);
    indicatorProcess_->setVisible(processing);
}

}  // namespace nolta::qm3100::ui
