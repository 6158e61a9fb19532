/*
 * Fetches one web page, shows it in a window of its own and holds that window open until the
 * reading time has passed. showIfAvailable probes the address and, once only, gives the download
 * to a worker, which leaves the reply in page_. showPage then reads page_, disables the close
 * button and starts the timer that enables it again. closeEvent goes by the enabled state of that
 * same button.
 */
#include "ui/forms/web_info_form.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "settings/configuration.h"
#include "ui/common/desktop.h"
#include "ui/common/handlers.h"
#include "ui/common/placement.h"
#include "ui/common/text.h"
#include "ui/common/widgets.h"

namespace nolta::qm3100::ui {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 350;
constexpr auto kReadingTime = 20s;
constexpr auto kDownloadLimit = 10s;

/// Shows one page from the network, which must not reach this computer's files.
class PageView final : public QTextBrowser {
public:
    PageView()
    {
        // Without this the browser would follow a link itself; the click still arrives through
        // anchorClicked. Links such as file: or mailto: match neither scheme and do nothing.
        setOpenLinks(false);
        connect(this, &QTextBrowser::anchorClicked, [](const QUrl& link) {
            if (link.scheme() == "https" || link.scheme() == "http")
                openAddress(link.toEncoded().toStdString());
        });
    }

    // Given no value at all, the document would look for a file by itself.
    QVariant loadResource(int, const QUrl&) override { return QByteArray(""); }
};

QString decodeHtml(const std::string& bytes)
{
    // The encoding comes from a byte order mark or the charset in the meta tag. A charset that
    // Qt's converter does not offer gives no value, and the bytes are then read as UTF-8.
    const QByteArrayView html(bytes);
    return QStringDecoder(QStringConverter::encodingForHtml(html).value_or(QStringConverter::Utf8))(html);
}

}  // namespace

TWebInfo::TWebInfo()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      closeButton_(named<QPushButton>("BitBtnClose")),
      browser_(named<PageView>("WebBrowser")),
      closeTimer_(named<QTimer>("TimerButtonClose", this))
{
    setObjectName("WebInfo");
    setWindowTitle("NOLTA");
    setAttribute(Qt::WA_ShowWithoutActivating);  // The cashier may be typing in another program.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(closeButton_);
    layout->addWidget(browser_);

    closeTimer_->setInterval(kReadingTime);
    closeTimer_->setSingleShot(true);
    on(closeTimer_, &QTimer::timeout, [this] { closeButton_->setEnabled(true); });
    on(closeButton_, &QPushButton::clicked, [this] { close(); });
}

bool TWebInfo::showIfAvailable(const std::string& url)
{
    if (!isUrlAvailable(url))
        return false;
    // The flag falls only after the address has answered, so a failed probe leaves the first show
    // to a later call.
    if (std::exchange(firstShow_, false)) {
        const platform::HttpRequest request{.url = url,
                                            .timeout = kDownloadLimit,
                                            .totalLimit = kDownloadLimit,
                                            .caFile = configurationLocator().caFile};
        download_.start([this, request] { page_ = platform::HttpSession().perform(request); }, [this] { showPage(); });
    }
    return true;
}

void TWebInfo::showPage()
{
    if (!page_.isSuccess())
        return;
    browser_->setHtml(decodeHtml(page_.body));
    closeButton_->setText(translated("webInfoClose", "Zatvor Informačné okno"));
    closeButton_->setEnabled(false);
    closeTimer_->start();

    // As tall as it may be: the placement takes the frame off the height.
    const QRect area = screen()->availableGeometry();
    setGeometry(area.x(), area.y(), kWidth, area.height());
    placeWithinScreen(*this);
    show();
}

void TWebInfo::closeEvent(QCloseEvent* event)
{
    // A close by the window system is spontaneous and is refused while the button is disabled;
    // close() called by the program is accepted.
    event->setAccepted(closeButton_->isEnabled() || !event->spontaneous());
}

}  // namespace nolta::qm3100::ui
