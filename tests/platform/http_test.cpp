/*
 * Runs an `HttpSession` against a TLS server on the loopback, whose certificate comes from an
 * authority made for the test. The server passes its requests to `answer`, which notes them in
 * `seen` and picks the reply by path. Tests send through `perform` or `post`, then compare the
 * reply with what the server saw, which shows whether a request was repeated, redirected or held
 * back. The session lives as long as the test, so a connection kept from one request serves the
 * next.
 */
#include "platform/http.h"

#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/code_page.h"
#include "simulators/tls/https_server.h"
#include "support/recorders.h"
#include "support/sandbox.h"

namespace nolta::platform {
namespace {

using namespace std::chrono_literals;
using Delivery = sim::HttpReply::Delivery;
using testing::ElementsAre;

class Http : public testing::Test {
protected:
    // Must exist before the first request, since `perform` names it as the authorities to trust.
    Http() { sandbox.write("ca.pem", authority.certificatePem()); }

    /// "/to/STATUS/TARGET" redirects; the other paths are named after what they do.
    sim::HttpReply answer(const sim::HttpRequest& request)
    {
        // A request without a body leaves a trailing space, as in "GET / ".
        seen.add(request.method + " " + request.path + " " + request.body);
        // The status must have three digits: in "/to/302//" `stoi` reads 302 from offset 4 and
        // stops at the slash, and offset 8 leaves "/" as the target.
        if (request.path.starts_with("/to/"))
            return {.status = std::stoi(request.path.substr(4)), .headers = {{"Location", request.path.substr(8)}}};
        // A 307 that names itself has no end of its own, so the client's own limit has to stop it.
        if (request.path == "/loop")
            return {.status = 307, .headers = {{"Location", "/loop"}}};
        if (request.path == "/hang-up")
            return {.delivery = Delivery::HangUp};
        if (request.path == "/stall")
            return {.delivery = Delivery::Stall};
        if (request.path == "/trickle")
            return {.body = "slow and steady", .delivery = Delivery::Trickle};
        return {.status = request.path == "/" ? 200 : 404,
                .headers = {{"Date", "Fri, 14 Mar 2025 08:26:53 GMT"}, {"Content-Type", "text/plain"}},
                .body = "page"};
    }

    HttpReply perform(HttpMethod method, const std::string& url, std::chrono::milliseconds timeout = 60s)
    {
        // The body is set for all methods, though `seen` shows that it goes out with POST and not
        // with GET, HEAD or OPTIONS.
        return session.perform({.method = method, .url = url, .body = "data", .timeout = timeout, .caFile = "ca.pem"});
    }

    HttpReply post(const std::string& path) { return perform(HttpMethod::Post, server.url(path)); }

    test::Sandbox sandbox;
    test::Record<std::string> seen;
    sim::CertificateAuthority authority;
    sim::HttpsServer::Handler handler = [this](const sim::HttpRequest& request) { return answer(request); };
    // Takes `authority` and `handler`, so both must be declared above it. Destruction runs in
    // reverse, so the session goes first and `seen` outlives the server that adds to it.
    sim::HttpsServer server{authority.issueForLoopback(), handler};
    HttpSession session;
};

// The proxy variable points at port 1 of the loopback, and both spellings of the exemption list
// are cleared, so that no exemption can hide the use of a proxy.
TEST_F(Http, MakesEveryKindOfRequestOnOneConnectionAndPastAnyProxy)
{
    ::setenv("https_proxy", "http://127.0.0.1:1", 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");

    const HttpReply missing = post("/missing");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "page");
    EXPECT_EQ(missing.contentType, "text/plain");
    // The Date header as Unix time: midnight of 14 March 2025 is 1741910400, and 08:26:53 adds
    // 30413 seconds.
    EXPECT_EQ(missing.date, 1741940813);
    EXPECT_FALSE(missing.isSuccess());

    // A reply to HEAD has no body, so the 4, the length of "page", comes from its header.
    EXPECT_EQ(perform(HttpMethod::Head, server.url()).contentLength, 4);
    EXPECT_TRUE(perform(HttpMethod::Options, server.url()).isSuccess());
    EXPECT_EQ(perform(HttpMethod::Get, server.url()).body, "page");
    EXPECT_THAT(seen.all(), ElementsAre("POST /missing data", "HEAD / ", "OPTIONS / ", "GET / "));
    EXPECT_EQ(server.acceptedConnections(), 1);
}

TEST_F(Http, ReplacesAConnectionThatTheServerClosedWhileItWasIdle)
{
    ASSERT_TRUE(post("/").isSuccess());
    // Leaves the session holding a dead connection, which the next POST must replace without
    // reporting a failure.
    server.closeConnections();
    EXPECT_TRUE(post("/").isSuccess());
}

TEST_F(Http, SendsAPostOnlyOnceWhenTheKeptConnectionDies)
{
    ASSERT_TRUE(post("/").isSuccess());
    // The server has the request when it hangs up, so it may have acted on it. A silent retry
    // would show as a second "POST /hang-up data" in `seen`.
    const HttpReply reply = post("/hang-up");
    EXPECT_EQ(reply.failure, HttpFailure::Network);
    EXPECT_TRUE(reply.requestSent);
    EXPECT_TRUE(post("/").isSuccess());
    EXPECT_THAT(seen.all(), ElementsAre("POST / data", "POST /hang-up data", "POST / data"));
}

TEST_F(Http, BoundsSilenceButNotTheWholeExchange)
{
    ASSERT_TRUE(post("/").isSuccess());  // The short time-outs below are not for the handshake.
    EXPECT_EQ(perform(HttpMethod::Get, server.url("/trickle"), 2s).body, "slow and steady");

    const HttpReply stalled = perform(HttpMethod::Post, server.url("/stall"), 100ms);
    EXPECT_EQ(stalled.failure, HttpFailure::Network);
    EXPECT_TRUE(stalled.requestSent);
}

TEST_F(Http, FollowsRedirectsButNeverOutOfTlsNorForever)
{
    // After a 302 the POST is repeated with its body, while a 303 turns it into a GET without one.
    EXPECT_TRUE(post("/to/302//").isSuccess());
    EXPECT_TRUE(post("/to/303//").isSuccess());
    EXPECT_THAT(seen.all(), ElementsAre("POST /to/302// data", "POST / data", "POST /to/303// data", "GET / "));

    // The target is plain HTTP, and the failure is reported as one of TLS.
    EXPECT_EQ(post("/to/307/http://127.0.0.1:1/").failure, HttpFailure::Tls);
    EXPECT_EQ(post("/loop").failure, HttpFailure::Network);
}

TEST_F(Http, RefusesATrustedCertificateOfAnotherHost)
{
    // The same authority signs this certificate, so the host name alone is wrong. Sharing the
    // handler means that a request which got through would appear in `seen`.
    const sim::HttpsServer impostor(
        authority.issue({.subject = {{"CN", "shop.example"}}, .alternativeNames = "DNS:shop.example"}), handler);
    const HttpReply reply = perform(HttpMethod::Post, impostor.url());
    EXPECT_EQ(reply.failure, HttpFailure::Tls);
    EXPECT_FALSE(reply.requestSent);
    EXPECT_THAT(seen.all(), testing::IsEmpty());
}

/// Authorities that a pipe or a device stands in place of would hold every sale up for good, as no one ever writes
/// them.
TEST_F(Http, FailsAtOnceWhereTheAuthoritiesAreNoFile)
{
    namespace fs = std::filesystem;
    // Opening a pipe for reading blocks until someone opens it for writing.
    ASSERT_EQ(::mkfifo(sandbox.path("pipe.pem").c_str(), 0600), 0);
    // This one opens at once, but reading it never comes to an end.
    fs::create_symlink("/dev/zero", sandbox.folder() / "zero.pem");
    fs::create_directory(sandbox.folder() / "folder.pem");
    for (const char* caFile : {"pipe.pem", "zero.pem", "folder.pem", "missing.pem"}) {
        SCOPED_TRACE(caFile);
        const HttpReply reply = session.perform({.url = server.url(), .timeout = 60s, .caFile = caFile});
        EXPECT_EQ(reply.failure, HttpFailure::Tls);
        EXPECT_FALSE(reply.requestSent);
        EXPECT_THAT(reply.failureReason,
                    testing::HasSubstr(sandbox.path(caFile) + " (caFile) sa nedá prečítať"_cp1250));
    }
    EXPECT_THAT(seen.all(), testing::IsEmpty());
    // The same session recovers, so a failed read of one file does not spoil the next request.
    EXPECT_TRUE(post("/").isSuccess()) << "Its own authorities are read";
}

/// In the program's folder they are trusted at each connection only while no other account may change them, as when
/// the folder was opened to others after the start.
TEST_F(Http, TrustsNoAuthoritiesInTheProgramFolderThatAnotherAccountMayChange)
{
    const std::string path = sandbox.path("ca.pem");
    // Giving a file to another account takes root's rights; without them the test stops here.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    EXPECT_THAT(post("/").failureReason,
                testing::HasSubstr("patrí účtu nobody (uid 65534), a nie účtu programu"_cp1250));
    // The owner is put back before the mode is loosened, so the second refusal can come from the
    // mode alone.
    ASSERT_EQ(::chown(path.c_str(), ::geteuid(), ::getegid()), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    EXPECT_THAT(post("/").failureReason, testing::HasSubstr("môžu meniť všetky účty (práva 0666)"_cp1250));
    EXPECT_THAT(seen.all(), testing::IsEmpty());
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    // No earlier POST succeeded, so no kept connection could have carried one past the check.
    EXPECT_TRUE(post("/").isSuccess());
}

}  // namespace
}  // namespace nolta::platform
