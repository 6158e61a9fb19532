#include "ui/config/pages/peer_list.h"

#include "ui/common/text.h"

namespace nolta::qm3100::ui {
namespace {

enum Column { kAllowed, kAddress };

bool isAllowed(const QTreeWidgetItem& row)
{
    return row.checkState(kAllowed) == Qt::Checked;
}

void showAllowed(QTreeWidgetItem* row)
{
    row->setText(kAllowed, isAllowed(*row) ? translated("peerAllowed", "Áno") : translated("peerRefused", "Nie"));
}

}  // namespace

PeerList::PeerList() : Section("sectionPeers")
{
    addSwitch("labelFilterAddress", "swFilterTcp");
    list_->setRootIsDecorated(false);
    list_->setColumnCount(2);
    addWidget(list_);
    connect(list_, &QTreeWidget::itemChanged, showAllowed);

    add({"labelIpv4", "IPv4"}, editTcpIpv4_)->setPlaceholderText("192.168.1.20");
    add({"labelIpv6", "IPv6"}, editTcpIpv6_)->setPlaceholderText("fd00::20");
    for (QLineEdit* edit : {editTcpIpv4_, editTcpIpv6_}) {
        edit->setFixedWidth(240);
        onExit(*edit, [this, edit] { lastIpEdit_ = edit; });
    }
    addButtons({makeButton("btnAddIp", [this] { btnAddIpClick(); }),
                makeButton("btnDeleteIp", [this] { qDeleteAll(list_->selectedItems()); })});
}

void PeerList::load(const TcpListenerConfig& listener)
{
    list_->clear();
    for (const auto& [address, allowed] : listener.peers)
        addPeer(toUnicodeString(address), allowed);
}

void PeerList::store(TcpListenerConfig& listener) const
{
    listener.peers.clear();
    for (QTreeWidgetItemIterator row(list_); *row; ++row)
        listener.addPeer(ansiCString((*row)->text(kAddress)), isAllowed(**row));
}

void PeerList::translateCaptions()
{
    list_->setHeaderLabels({translated("columnPeerAllowed", "Povoliť"), translated("columnPeerAddress", "Adresa")});
    for (QTreeWidgetItemIterator row(list_); *row; ++row)
        showAllowed(*row);
}

void PeerList::addPeer(const QString& address, bool allowed)
{
    auto* row = new QTreeWidgetItem(list_);
    row->setText(kAddress, address);
    row->setCheckState(kAllowed, allowed ? Qt::Checked : Qt::Unchecked);
}

void PeerList::btnAddIpClick()
{
    const auto lead = editTcpIpv6_->text().size() - editTcpIpv4_->text().size();
    const QString address = (lead == 0 ? lastIpEdit_ : lead > 0 ? editTcpIpv6_ : editTcpIpv4_)->text().trimmed();
    if (address.isEmpty())
        return;
    if (const auto rows = list_->findItems(address, Qt::MatchExactly, kAddress); !rows.isEmpty())
        return list_->setCurrentItem(rows.first());

    addPeer(address, true);
    editTcpIpv4_->clear();
    editTcpIpv6_->clear();
}

}  // namespace nolta::qm3100::ui
