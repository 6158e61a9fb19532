/*
 * Lays out a centred column with the logo, the welcome text, a busy indicator, the present
 * start-up step and a link. The owner changes the step through `showStep` and fills in the welcome
 * text through `translateCaptions`, while showing and hiding the panel starts and stops the
 * indicator.
 */
#include "ui/main_window/welcome_panel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "foundation/constants.h"
#include "ui/common/busy_indicator.h"
#include "ui/common/icons.h"
#include "ui/common/text.h"
#include "ui/common/widgets.h"

namespace nolta::qm3100::ui {

WelcomePanel::WelcomePanel(Handler linkClick)
    : linkClick_(std::move(linkClick)),
      labelWelcome_(asHeading(named<QLabel>("labelWelcome"), 1.7)),
      labelLoading_(asHint(named<QLabel>("labelLoading", "Pripájajú sa zariadenia"))),
      labelLink_(asHint(named<QLabel>("Label21", toUnicodeString(kMakerHost)))),
      indicator_(named<BusyIndicator>("ActivityIndicator1", 40))
{
    setObjectName("panelWelcome");
    labelLink_->setCursor(Qt::PointingHandCursor);
    auto* logo = new QLabel;
    logo->setPixmap(programIcon().pixmap(64));

    // Adding the widgets makes them children of the panel, which then deletes them and whose
    // `childAt` can find them.
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->addStretch(3);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addWidget(labelWelcome_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(indicator_, 0, Qt::AlignHCenter);
    layout->addWidget(labelLoading_, 0, Qt::AlignHCenter);
    layout->addStretch(3);
    layout->addWidget(labelLink_, 0, Qt::AlignHCenter);
}

void WelcomePanel::showStep(const QString& caption)
{
    labelLoading_->setText(caption);
}

void WelcomePanel::translateCaptions()
{
    labelWelcome_->setText(translated("welcomeSign", "RK3100 WELCOME"));
}

void WelcomePanel::showEvent(QShowEvent*)
{
    indicator_->setAnimating(true);
}

void WelcomePanel::hideEvent(QHideEvent*)
{
    indicator_->setAnimating(false);
}

void WelcomePanel::mouseReleaseEvent(QMouseEvent* event)
{
    // The place of release counts, in the panel's own coordinates. Empty space gives null, which
    // matches neither label.
    const QWidget* clicked = childAt(event->position().toPoint());
    if (clicked == labelLink_ || clicked == labelLoading_)
        runGuarded(linkClick_);
}

}  // namespace nolta::qm3100::ui
