#include "ui/config/pages/intake_page.h"

#include "foundation/lang.h"
#include "foundation/paths.h"
#include "platform/local_address.h"
#include "ui/common/text.h"
#include "ui/config/pages/peer_list.h"
#include "ui/config/widgets/file_dialog.h"

namespace nolta::qm3100::ui {

IntakePage::IntakePage(PageContext& context) : ConfigPage(context, "cardFiles", "cpanelFiles"), peers_(new PeerList)
{
    addFilesCard(addCard("cardSubory", "btnFiles"));
    addTcpServerCard(addCard("cardTcpServer", "btnTcpServer"));
}

void IntakePage::addFilesCard(Card& card)
{
    addPaths(card.addSection(Card::Left, "sectionPaths"));

    Section& times = card.addSection(Card::Left, "sectionTiming");
    times.add("labelInputTimer", makeNumberEdit("editPTlac", 300));
    times.add("editRepeatTime", makeNumberEdit("editRepeatTime", 200));
    times.add({"labelTimeInfo", "Time info"}, makeNumberEdit("editTimeInfo", 5000));
    times.add("labelStartUpDelay", makeNumberEdit("editDelay", 300));

    Section& job = card.addSection(Card::Right, "sectionJobFile");
    job.addSwitch("labelReleaseInput", "swRelease");
    job.addSwitch("labelDelInput", "swDel");
    job.addSwitch("labelCopyInput", "swCopy");
    job.add("editExtension", makeEdit("editExtension"))->setFixedWidth(80);

    Section& info = card.addSection(Card::Right, "sectionInfoFiles");
    info.addSwitch({"labelGetInfo", "Vytvor info.txt"}, "swGetInfo");
    info.addSwitch({"labelGetInfoJson", "Vytvor info.json"}, "swGetInfoJson");
    info.addSwitch("labelDelInfo", "swRemoveInfo");
}

void IntakePage::addPaths(Section& section)
{
    section.addWide("editBillPath", editBillPath_, makeButton("btnInputDial", [this] { btnInputDialClick(); }));
    section.addWide("editOutputPath", editOutputPath_, makeButton("btnOutputDial", [this] { btnOutputDialClick(); }));
    section.addWide("editInfoPath", editInfoPath_, makeButton("btnInfoDial", [this] { btnInfoDialClick(); }));
}

void IntakePage::addTcpServerCard(Card& card)
{
    Section& server = card.addSection(Card::Left, "sectionTcpServer");
    server.addSwitch("labelUseTcpListener", "swUseTcp");
    server.add("labelListenerAddres", editTcpServerAddress_)->setReadOnly(true);
    server.add("labelListenerPort", makeNumberEdit("editTcpServerPort", 12000));
    server.add("labelListenerInactivity", makeNumberEdit("editTcpMaxTimeout", 300));
    server.add("labelListenerTimeout", makeNumberEdit("editTcpServerRead", 2000));
    server.addSwitch({"labelWelcomeMsg", "Welcome Message"}, "swTcpWelcomeMsg");
    card.add(Card::Right, peers_);
}

void IntakePage::load(const Configuration& config)
{
    editTcpServerAddress_->setText(toUnicodeString(platform::localAddress()));
    peers_->load(config.tcpListener);
}

void IntakePage::store(Configuration& config) const
{
    peers_->store(config.tcpListener);
}

void IntakePage::translateCaptions()
{
    peers_->translateCaptions();
}

// The job file and the journal are usually not there yet, so any name may be chosen.

void IntakePage::btnInputDialClick()
{
    const FileRequest request = {.title = Lang::translate("inputPathDialName", "Input path"),
                                 .startAt = ansiCString(editBillPath_->text()),
                                 .mustExist = false};
    if (const auto file = chooseFile(this, request))
        editBillPath_->setText(toUnicodeString(*file));
}

void IntakePage::btnOutputDialClick()
{
    const FileRequest request = {.title = Lang::translate("outputPathDialName", "Input path"),
                                 .startAt = ansiCString(editOutputPath_->text()),
                                 .mustExist = false};
    if (const auto file = chooseFile(this, request))
        editOutputPath_->setText(toUnicodeString(*file));
}

void IntakePage::btnInfoDialClick()
{
    const FileRequest request = {.title = Lang::translate("infoPathDialName", "Info path"),
                                 .startAt = joinPath(ansiCString(editInfoPath_->text()), "info.txt"),
                                 .mustExist = false};
    if (const auto file = chooseFile(this, request))
        editInfoPath_->setText(toUnicodeString(getDirectory(*file)));
}

}  // namespace nolta::qm3100::ui
