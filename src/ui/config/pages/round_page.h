#pragma once

#include "ui/config/config_page.h"

namespace nolta::qm3100::ui {

/// Rounding coefficients. No button leads here, and no setting stands behind them.
class RoundPage : public ConfigPage {
public:
    explicit RoundPage(PageContext& context);
};

}  // namespace nolta::qm3100::ui
