#pragma once

#include "ui/config/page_context.h"
#include "ui/config/widgets/card.h"

namespace nolta::qm3100::ui {

/// The mail server through which receipts are sent, with a test of the login.
class EmailGroup : public Section {
public:
    explicit EmailGroup(const PageContext& context);
};

}  // namespace nolta::qm3100::ui
