#pragma once

#include <span>
#include <vector>

#include "model/jobs/operator_jobs.h"
#include "ui/forms/operator_form.h"

class QGroupBox;

namespace nolta::qm3100::ui {

/// The sheet on which the operator counts the notes and coins in the till. It is empty at every showing.
class TformMincovka final : public OperatorForm {
public:
    TformMincovka();

private:
    struct CountBox {
        int faceValue;
        QLineEdit* edit;
    };
    using CountBoxes = std::vector<CountBox>;

    static std::vector<bll::CountedMoney> counted(const CountBoxes& boxes);

    CountBoxes makeBoxes(QGroupBox* group, std::span<const int> faceValues, const QString& name, const QString& unit);
    QGroupBox* makeTotalBox();

    void FormShow() override;
    void editCent1Change();
    void Button1Click();

    CountBoxes euros_;
    CountBoxes cents_;
    QLabel* labelAmount_;
};

}  // namespace nolta::qm3100::ui
