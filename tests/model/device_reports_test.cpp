/*
 * Runs sales and identity imports on a simulated till and checks the reports it posts to a
 * simulated service. A sale leads to a status report, an import to a customer report;
 * awaitReport() drives the till until one arrives, then checks its path and signature. Faults in
 * the printer, the eKasa server or the service must leave receipts and imports untouched.
 */
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "ekasa/client/auth.h"
#include "foundation/base64.h"
#include "model/till.h"
#include "support/report_service.h"

namespace nolta::test {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

struct DeviceReports : testing::Test {
    DeviceReports() { service.configure(); }

    /// The request of the next report, which must have come to that path and bear the CHDU's signature.
    nlohmann::json awaitReport(const std::string& path)
    {
        // take() empties the list, so the next call waits for a new post.
        till.runUntil([&] { return !service.posts.all().empty(); });
        const sim::HttpRequest post = service.posts.take().front();
        EXPECT_EQ(post.path, path);

        const nlohmann::json body = nlohmann::json::parse(post.body);
        // The signature covers the request's bytes as sent, so they are cut from the raw text;
        // dumping the parsed JSON could reorder them. {"request":{"a":1},"signature":"x"} gives
        // {"a":1}, which needs the request to come first.
        const std::size_t start = post.body.find('{', 1);
        const std::string signedBytes = post.body.substr(start, post.body.rfind(",\"signature\"") - start);
        EXPECT_TRUE(till.shop.px2100().hasSigned(signedBytes, base64Decode(body.at("signature").get<std::string>())));
        return body.at("request");
    }

    // The result tells of the write to the CHDU alone: it is true even when the report gets no
    // answer.
    bool importIdentity()
    {
        till.start();
        const sim::TestIdentity& identity = till.shop.identity();
        return till.model().writeAuthToChdu({identity.authenticationXml, identity.identityXml, identity.password});
    }

    ReportService service;
    Till till;
};

TEST_F(DeviceReports, EachDocumentIsFollowedByASignedStatus)
{
    EXPECT_THAT(till.run(sale()), IsEmpty());
    const nlohmann::json first = awaitReport("/rdm/v1/status");
    EXPECT_EQ(first.at("report"), "status");
    EXPECT_EQ(first.at("serialNumber"), "0102030405060708090a0b0c0d0e0f10");
    EXPECT_EQ(first.at("cashCode"), "88820201234560001");
    EXPECT_EQ(first.at("taxpayer").at("name"), "Žltý kôň s.r.o.");
    EXPECT_EQ(first.at("taxpayer").at("dic"), "2020123456");
    EXPECT_EQ(first.at("certifValid"), "2061-01-01");
    EXPECT_EQ(first.at("lastReceipt"), "250314000001");
    EXPECT_EQ(first.at("offlineCount"), 0);

    till.server().setFault(sim::EkasaFault::unreachable());
    EXPECT_THAT(till.run(sale()), IsEmpty());
    EXPECT_EQ(awaitReport("/rdm/v1/status").at("offlineCount"), 1);
    EXPECT_THAT(till.printer().violations(), IsEmpty());
}

TEST_F(DeviceReports, NoFailureTouchesAReceipt)
{
    // Only the first signing is refused, so the first post is the second sale's. The report
    // numbers receipts with six digits after the date, the paper with five: 250314000002 is
    // 25031400002.
    till.printer().inject({.kind = sim::PrinterFault::Refuse, .at = "V sign"});
    service.postDelivery = sim::HttpReply::Delivery::Stall;
    for (const char* number : {"25031400001", "25031400002", "25031400003"}) {
        EXPECT_THAT(till.run(sale()), IsEmpty());
        EXPECT_THAT(till.takePaper(), HasSubstr(number));
    }
    EXPECT_EQ(awaitReport("/rdm/v1/status").at("lastReceipt"), "250314000002");
    EXPECT_THAT(till.log.entries.all(), testing::Contains(testing::Field(&Coded::text, HasSubstr("did not sign"))));
}

TEST_F(DeviceReports, TheCustomerCountsAsReportedOnlyWhenTheServiceHasAnswered)
{
    // The post arrives but gets no reply, so the flag stays unset and the next import reports
    // again.
    service.postDelivery = sim::HttpReply::Delivery::HangUp;
    EXPECT_TRUE(importIdentity());
    EXPECT_THAT(service.posts.take(), SizeIs(1));
    EXPECT_FALSE(till.config().rdm.customerReported);

    service.postDelivery = sim::HttpReply::Delivery::Send;
    EXPECT_TRUE(importIdentity());
    EXPECT_TRUE(till.config().rdm.customerReported);
    EXPECT_EQ(awaitReport("/rdm/v1/customer").at("shopName"), "Potraviny Ľubica");
}

TEST_F(DeviceReports, NothingIsReportedUnlessEnabled)
{
    till.config().rdm.enabled = false;
    EXPECT_THAT(till.run(sale()), IsEmpty());
    EXPECT_TRUE(importIdentity());
    EXPECT_THAT(service.posts.all(), IsEmpty());
    EXPECT_FALSE(till.config().rdm.customerReported);
}

}  // namespace
}  // namespace nolta::test
