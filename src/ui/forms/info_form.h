#pragma once

#include "ui/common/worker.h"
#include "ui/forms/operator_form.h"

class QPlainTextEdit;

namespace nolta::qm3100::ui {

/// Describes the installation, anew at every showing, and opens the desktop's system tools.
class TformInfo final : public OperatorForm {
public:
    TformInfo();

private:
    void FormShow() override;
    void showInfo(bll::NoltaModel* model);
    void ButtonVersionClick();

    QPlainTextEdit* memoInfo_;
    Worker versionCheck_;  ///< Uses neither the model nor the form.
};

}  // namespace nolta::qm3100::ui
