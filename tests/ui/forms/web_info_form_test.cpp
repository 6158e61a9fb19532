/*
 * Runs the web information window against a local HTTPS server. showIfAvailable() reports whether
 * the address answers, and the page appears a little later, so the tests wait for visibility. The
 * window can be closed only after a timer has enabled its button, and the same page is not shown a
 * second time.
 */
#include "ui/forms/web_info_form.h"

#include <QScreen>
#include <QTest>
#include <QTextBrowser>

#include <gmock/gmock.h>

#include "simulators/tls/https_server.h"
#include "ui/common/desktop.h"
#include "ui/support/desktop.h"

namespace nolta::test {
namespace {

// Stalls on "/silent" to play a server that does not answer. Other paths get the same page, with
// 404 instead of 200 unless the path is "/".
sim::HttpReply makersSite(const sim::HttpRequest& request)
{
    if (request.path == "/silent")
        return {.delivery = sim::HttpReply::Delivery::Stall};
    return {.status = request.path == "/" ? 200 : 404, .body = "<h1>Novinky</h1><p>Nová verzia je k dispozícii.</p>"};
}

class WebInfoWindow : public testing::Test {
protected:
    WebInfoWindow()
    {
        // Runs after the members are built, so the authority exists by now. Its certificate
        // becomes the configured CA file, which lets the client accept the local server.
        sandbox.write("ca.pem", authority.certificatePem());
        sandbox.config().caFile = sandbox.path("ca.pem");
    }

    Sandbox sandbox;
    Desktop desktop{sandbox};
    // Must stand before server, whose initializer has this authority issue the certificate.
    sim::CertificateAuthority authority;
    sim::HttpsServer server{authority.issueForLoopback(), makersSite};
    qm3100::ui::TWebInfo window;
};

TEST_F(WebInfoWindow, ShowsThePageOnceAndCanBeClosedOnlyAfterAWhile)
{
    ASSERT_TRUE(window.showIfAvailable(server.url()));
    ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));
    EXPECT_EQ(find<QTextBrowser>(window, "WebBrowser").toPlainText(), "Novinky\nNová verzia je k dispozícii.");
    screenshot(window, "web-info");

    // The helper throws for a disabled button, which shows that the window cannot be closed yet.
    EXPECT_THROW(click(window, "BitBtnClose"), std::logic_error);
    auto& timer = find<QTimer>(window, "TimerButtonClose");
    EXPECT_EQ(timer.interval(), 20'000);
    // Qt restarts a running timer when its interval changes, so the button is enabled at once
    // instead of after 20 seconds.
    timer.setInterval(0);
    ASSERT_TRUE(waitFor([&] { return find(window, "BitBtnClose").isEnabled(); }));
    click(window, "BitBtnClose");
    // True says that the address answers, not that the window opens.
    EXPECT_TRUE(window.showIfAvailable(server.url()));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(WebInfoWindow, RunsDownTheLeftEdgeOfTheScreenFrameIncluded)
{
    ASSERT_TRUE(window.showIfAvailable(server.url()));
    ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The frame belongs to the window system, and its size may be known only after these events.
    // The height is checked with the frame, the width of 350 without it.
    QCoreApplication::processEvents();

    const QRect area = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    EXPECT_EQ(frame.topLeft(), area.topLeft());
    EXPECT_EQ(frame.height(), area.height());
    EXPECT_EQ(window.width(), 350);
}

TEST_F(WebInfoWindow, AnAddressIsAvailableWhenItAnswersAtAll)
{
    EXPECT_TRUE(qm3100::ui::isUrlAvailable(server.url("/missing")));
    EXPECT_FALSE(window.showIfAvailable(server.url("/silent")));
    EXPECT_FALSE(window.showIfAvailable(""));
}

}  // namespace
}  // namespace nolta::test
