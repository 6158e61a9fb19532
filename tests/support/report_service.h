/*
 * Runs a local HTTPS server that plays the report service. A test calls configure() to point the
 * process's settings at it and to trust its authority; answer() then records each POST and replies
 * as the public status and delivery members say.
 */
#pragma once

#include <atomic>

#include "settings/configuration.h"
#include "simulators/tls/https_server.h"
#include "support/mail_settings.h"
#include "support/recorders.h"

namespace nolta::test {

/// A device-management service that records what is posted to it.
class ReportService {
public:
    /// Turns reports on in the process's configuration, and points them here.
    void configure() const
    {
        configurationLocator().rdm = {.enabled = true, .customerReported = false, .apiUrl = server_.url("/rdm/")};
        trust(authority_.certificatePem());
    }

    Record<sim::HttpRequest> posts;
    std::atomic<int> pingStatus = 200;
    std::atomic<int> postStatus = 200;
    std::atomic<sim::HttpReply::Delivery> postDelivery = sim::HttpReply::Delivery::Send;

private:
    sim::HttpReply answer(const sim::HttpRequest& request)
    {
        if (request.method != "POST")
            return {.status = request.path == "/rdm/v1" ? pingStatus.load() : 404};
        sim::HttpReply reply{.status = postStatus, .body = "an\r\nanswer", .delivery = postDelivery};
        // Recorded once the reply is built, so a test that sees the entry may change the status
        // for the next one.
        posts.add(request);
        return reply;
    }

    // Must stand before server_, whose certificate it issues during construction.
    sim::CertificateAuthority authority_{"RK3100 test report authority"};
    sim::HttpsServer server_{authority_.issueForLoopback(), [this](const auto& request) { return answer(request); }};
};

}  // namespace nolta::test
