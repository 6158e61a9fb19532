#pragma once

#include "ui/config/page_context.h"
#include "ui/config/widgets/card.h"

namespace nolta::qm3100::ui {

/// Has the CHDU's firmware replaced by the update script, to which it leaves the serial port.
class FirmwarePanel : public Section {
public:
    explicit FirmwarePanel(const PageContext& context);

private:
    void ButtonFlashFileClick();
    void flashFirmware(bll::NoltaModel& model);

    QLineEdit* const LabeledEditFlash_ = makeEdit("LabeledEditFlash");
    QPushButton* ButtonFlashFirmware_ = nullptr;
};

}  // namespace nolta::qm3100::ui
