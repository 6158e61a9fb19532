#include "output/device_reporter.h"

#include <algorithm>
#include <vector>

#include <gmock/gmock.h>

#include "support/report_service.h"
#include "support/sandbox.h"

namespace nolta::qm3100::dal {
namespace {

using Delivery = sim::HttpReply::Delivery;
using testing::Contains;
using testing::Field;
using testing::HasSubstr;
using testing::SizeIs;

struct Reporter : testing::Test {
    Reporter() { service.configure(); }

    std::future<bool> post(ReportKind kind = ReportKind::Status)
    {
        return reporter.post({kind, R"({"name":"Čierny"})", "\xFF\xFE"}, sandbox.config());
    }

    test::Sandbox sandbox;
    test::RecordingLog log;
    test::ReportService service;
    DeviceReporter reporter;
};

TEST_F(Reporter, PostsTheSignedBytesInOrder)
{
    post(ReportKind::Status);
    ASSERT_TRUE(post(ReportKind::Customer).get());

    const auto posts = service.posts.all();
    ASSERT_THAT(posts, SizeIs(2));
    EXPECT_EQ(posts[0].path, "/rdm/v1/status");
    EXPECT_EQ(posts[1].path, "/rdm/v1/customer");
    EXPECT_EQ(posts[0].headers.at("content-type"), "application/json");
    EXPECT_EQ(posts[0].body, R"({"request":{"name":"Čierny"},"signature":"//4="})");
}

TEST_F(Reporter, AFailureIsLoggedAndTheNextReportStillGoes)
{
    service.pingStatus = 503;
    EXPECT_FALSE(post().get());
    EXPECT_THAT(service.posts.all(), SizeIs(0));

    service.pingStatus = 200;
    service.postStatus = 500;
    EXPECT_FALSE(post().get());
    EXPECT_THAT(log.entries.all().at(1).text, HasSubstr("500 an answer"));

    service.postStatus = 200;
    service.postDelivery = Delivery::HangUp;
    EXPECT_FALSE(post().get());

    service.postDelivery = Delivery::Send;
    EXPECT_TRUE(post().get());
    EXPECT_THAT(log.entries.all(), SizeIs(3));
}

TEST_F(Reporter, TheOldestReportsGiveWayWhileTheServiceStalls)
{
    service.postDelivery = Delivery::Stall;
    std::vector<std::future<bool>> reports(2 * DeviceReporter::kBacklog);
    std::ranges::generate(reports, [this] { return post(); });

    EXPECT_EQ(reports.back().wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    EXPECT_FALSE(reports.front().get());
    EXPECT_THAT(log.entries.all(), Contains(Field(&test::Coded::text, HasSubstr("too many are waiting"))));
}

}  // namespace
}  // namespace nolta::qm3100::dal
