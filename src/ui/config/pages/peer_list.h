#pragma once

#include <QTreeWidget>

#include "settings/listener_config.h"
#include "ui/config/widgets/card.h"

namespace nolta::qm3100::ui {

/// The addresses that may, or may not, connect to the TCP listener.
class PeerList : public Section {
public:
    PeerList();

    void load(const TcpListenerConfig& listener);
    void store(TcpListenerConfig& listener) const;
    void translateCaptions();

private:
    void addPeer(const QString& address, bool allowed);
    void btnAddIpClick();

    QTreeWidget* const list_ = named<QTreeWidget>("listViewTcpServer");
    QLineEdit* const editTcpIpv4_ = makeEdit("editTcpIpv4");
    QLineEdit* const editTcpIpv6_ = makeEdit("editTcpIpv6");
    QLineEdit* lastIpEdit_ = editTcpIpv4_;
};

}  // namespace nolta::qm3100::ui
