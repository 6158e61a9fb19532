#pragma once

#include "ui/config/config_form.h"
#include "ui/forms/ekasa_bills_form.h"
#include "ui/forms/info_form.h"
#include "ui/forms/location_form.h"
#include "ui/forms/mincovka_form.h"
#include "ui/forms/operations_form.h"
#include "ui/forms/prehlad_form.h"
#include "ui/forms/progress_form.h"
#include "ui/forms/web_info_form.h"

namespace nolta::qm3100::ui {

/// The nine windows beside the main one. Each is made once and stays until the program ends.
struct Forms {
    Forms(ConfigCallbacks configCallbacks, std::function<void(bool)> enableForms)
        : formConfig(std::move(configCallbacks)), formProgress(std::move(enableForms))
    {}

    /// Null takes the model back, and waits for the forms' workers.
    void setModel(bll::NoltaModel* model)
    {
        if (!model)
            formConfig.joinWorker();
        formConfig.setModel(model);
        for (Form* form : std::initializer_list<Form*>{&formLocation, &formOperations, &formMincovka, &formInfo,
                                                       &formEkasaBills, &formPrehlad})
            form->setModel(model);
    }

    TformMincovka formMincovka;
    TformInfo formInfo;
    TformOperations formOperations;
    TformConfig formConfig;
    TformLocation formLocation;
    TformEkasaBills formEkasaBills;
    TformProgress formProgress;
    TFormPrehlad formPrehlad;
    TWebInfo webInfo;
};

}  // namespace nolta::qm3100::ui
