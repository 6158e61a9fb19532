#pragma once

#include "ui/config/config_page.h"

namespace nolta::qm3100::ui {

class PeerList;

/// How jobs reach the print manager: as files, or over TCP.
class IntakePage : public ConfigPage {
public:
    explicit IntakePage(PageContext& context);

    void load(const Configuration& config) override;
    void store(Configuration& config) const override;
    void translateCaptions() override;

private:
    void addFilesCard(Card& card);
    void addPaths(Section& section);
    void addTcpServerCard(Card& card);

    void btnInputDialClick();
    void btnOutputDialClick();
    void btnInfoDialClick();

    QLineEdit* const editBillPath_ = makeEdit("editBillPath");
    QLineEdit* const editOutputPath_ = makeEdit("editOutputPath");
    QLineEdit* const editInfoPath_ = makeEdit("editInfoPath");
    QLineEdit* const editTcpServerAddress_ = makeEdit("editTcpServerAddress");
    PeerList* const peers_;
};

}  // namespace nolta::qm3100::ui
