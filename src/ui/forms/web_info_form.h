#pragma once

#include <QTimer>
#include <QWidget>
#include <string>

#include "platform/http.h"
#include "ui/common/worker.h"

class QPushButton;
class QTextBrowser;

namespace nolta::qm3100::ui {

/// The maker's information page, along the left edge of the screen. It can be closed after twenty seconds.
class TWebInfo final : public QWidget {
public:
    TWebInfo();

    /// Returns whether the address answers. The first time that it does, the page is fetched and then shown.
    bool showIfAvailable(const std::string& url);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showPage();

    bool firstShow_ = true;
    QPushButton* closeButton_;
    QTextBrowser* browser_;
    QTimer* closeTimer_;
    platform::HttpReply page_;
    Worker download_;
};

}  // namespace nolta::qm3100::ui
