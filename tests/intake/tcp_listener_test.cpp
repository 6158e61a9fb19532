#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <sys/socket.h>
#include <unistd.h>

#include "intake/listener_fixture.h"
#include "intake/listeners/tcp_bill_listener.h"
#include "platform/code_page.h"
#include "support/fake_clock.h"

namespace nolta::qm3100::dal {
namespace {

using namespace std::chrono_literals;

/// The POS's end of a connection.
class Pos {
public:
    explicit Pos(std::uint16_t port)
    {
        const timeval limit{.tv_sec = 60, .tv_usec = 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        const sockaddr_in address{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}, {}};
        EXPECT_EQ(::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    Pos(const Pos&) = delete;
    ~Pos() { ::close(socket_); }

    void send(std::string_view bytes) const
    {
        EXPECT_EQ(::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL), std::ssize(bytes));
    }

    void stopSending() const { ::shutdown(socket_, SHUT_WR); }

    /// So many bytes, or fewer when the listener hangs up first.
    std::string receive(std::size_t count = 100) const
    {
        std::string bytes(count, '\0');
        bytes.resize(static_cast<std::size_t>(std::max<ssize_t>(::recv(socket_, bytes.data(), count, MSG_WAITALL), 0)));
        return bytes;
    }

    bool isWelcomed() const { return receive(8) == "RK3100 1"; }

private:
    const int socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
};

class TcpListener : public test::ListenerTest {
protected:
    TcpListener()
    {
        sandbox_.config().listenerType = ListenerType::Tcp;
        settings().port = 0;
        settings().disconnectTime = 7000;
    }
    ~TcpListener() override { listener_.reset(); }

    TcpListenerConfig& settings() const { return sandbox_.config().tcpListener; }

    std::uint16_t start()
    {
        createListener();
        listener_->start();
        return dynamic_cast<TcpBillListener&>(*listener_).port();
    }

    std::string processNextBill()
    {
        std::string text = nextBill()->text();
        listener_->start();
        return text;
    }

    /// What reading the next bill raises, and what had arrived of it.
    std::pair<test::Coded, std::string> refuseNextBill()
    {
        const auto bill = nextBill();
        listener_->start();
        return {test::failureOf([&] { bill->text(); }), bill->data()};
    }

    /// Returns once the listener has been through a whole round since the call: it turns a newcomer away in the round
    /// in which it comes, and takes one newcomer a round.
    void awaitRound(std::uint16_t port) const
    {
        for (int newcomer = 0; newcomer < 2; ++newcomer)
            EXPECT_EQ(Pos(port).receive(), "RK3100 -1");
    }

    test::FakeClock clock_;
};

std::vector<std::string> framed(JobFramer& framer, std::string_view stream)
{
    std::vector<std::string> found;
    for (const JobFramer::Job& job : framer.feed(stream))
        found.push_back((job.oversized ? "oversized " : "") + job.bytes);
    return found;
}

TEST(JobFramer, FindsTheSameJobsWhereverTheStreamIsSplit)
{
    const std::vector<std::string> jobs = {"\033b\033F\033e\033\003e\033\033e", "\033d\033e"};
    // Between jobs, an ESC e with or without fill is none of its own, as in a job file; nor is one alone, nor an ESC
    // that fill or another ESC follows.
    const std::string nothing = std::string("\r\n\033e\0\x1A \033e\033\r\n\033\0\033\033", 16);
    const std::string stream = "\033e\r\n" + jobs[0] + nothing + jobs[1] + "\033e" + "\033b";
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        JobFramer framer;
        std::vector<std::string> found = framed(framer, stream.substr(0, cut));
        for (std::string& job : framed(framer, stream.substr(cut)))
            found.push_back(std::move(job));
        EXPECT_EQ(found, jobs) << cut;
        EXPECT_EQ(framer.pending(), JobFramer::Pending::Job);
        EXPECT_EQ(framer.restart(), "\033b");
    }
}

TEST(JobFramer, GivesAnOversizedJobAtOnceAndDropsItsRestThroughItsEnd)
{
    using enum JobFramer::Pending;
    const std::string oversized = "\033b" + std::string(JobFramer::kMaxJobSize - 1, 'x');
    const std::string head = oversized.substr(0, JobFramer::kOversizedJobHead);
    const auto many = [](std::string_view bytes) {
        std::string repeated;
        while (repeated.size() <= JobFramer::kMaxJobSize)
            repeated += bytes;
        return repeated;
    };
    const std::tuple<std::string, std::vector<std::string>, JobFramer::Pending> cases[] = {
        {"\r\n", {}, Nothing},
        {"\033", {}, Leading},
        {"\r\n\033", {}, Leading},
        {"\r\n\033e\033", {}, Leading},
        {"\033\r\n", {}, Nothing},
        {"text\033", {}, Leading},
        {"text\033e\r\n", {}, Nothing},
        {"\033\005", {}, Leading},
        {"\033z\033e", {"\033z\033e"}, Nothing},
        {"text\033b", {}, Job},
        {"\r\n\033b", {}, Job},
        {oversized, {"oversized " + head}, Remainder},
        {oversized + "\033F\033e\033e", {"oversized " + head}, Remainder},
        {oversized + "tail\033e\033d\033e\r\n", {"oversized " + head, "\033d\033e"}, Nothing},
        // What begins no job counts toward no limit, however much of it comes.
        {many(std::string(1, '\0')) + "\033I\033e", {"\033I\033e"}, Nothing},
        {many(" \r\n\x1A\t") + "\033I\033e", {"\033I\033e"}, Nothing},
        {many("\033e\033\r\n\033") + "\033I\033e", {"\033I\033e"}, Nothing},
        // What leads up to a job's first record is kept only so far, and is not counted.
        {many("text") + "\033I\033e", {many("text").substr(0, JobFramer::kMostLeadingBytes) + "\033I\033e"}, Nothing},
    };
    for (const auto& [stream, jobs, pending] : cases) {
        JobFramer framer;
        EXPECT_EQ(framed(framer, stream), jobs) << testing::PrintToString(stream.substr(0, 20));
        EXPECT_EQ(framer.pending(), pending) << testing::PrintToString(stream.substr(0, 20));
    }
}

TEST_F(TcpListener, DeliversOneJobPerStartAndRelaysAnswers)
{
    const Pos pos(start());
    ASSERT_TRUE(pos.isWelcomed());
    pos.send("\033i\033");
    runAWhile();
    pos.send("e\033d\033e");
    EXPECT_EQ(nextBill()->text(), "\033i\033e");

    listener_->reply({"\006\0\001", 3});
    EXPECT_EQ(pos.receive(3), std::string("\006\0\001", 3));
    runAWhile();
    EXPECT_TRUE(bills_.empty());

    listener_->start();
    EXPECT_EQ(nextBill()->text(), "\033d\033e");
}

TEST_F(TcpListener, WholeJobsSurviveTheirSendersHangingUp)
{
    const std::uint16_t port = start();
    listener_->stop();
    Pos(port).send("\033b1\033e");
    Pos(port).send("\033b2\033e\033bcut short");
    const Pos asking(port);
    asking.send("\033i\033e");
    asking.stopSending();

    listener_->start();
    EXPECT_EQ(processNextBill(), "\033b1\033e");
    EXPECT_EQ(processNextBill(), "\033b2\033e");
    EXPECT_EQ(refuseNextBill(), std::pair(test::Coded{-999, "Spojenie sa skončilo pred koncom úlohy <ESC>e."_cp1250},
                                          std::string("\033bcut short")));
    EXPECT_EQ(nextBill()->text(), "\033i\033e");
    listener_->reply("QM310010");
    listener_->start();
    EXPECT_EQ(asking.receive(), "RK3100 1QM310010");
}

/// A POS that hangs up right after sending has said all it had to say, but one that hangs up while its job waits has
/// given up on it, and may send it again: that job is dropped in its turn, and the model told so.
TEST_F(TcpListener, DropsAJobWhoseSenderGaveUpWaitingForIt)
{
    const std::uint16_t port = start();
    listener_->stop();
    Pos(port).send("\033b1\033e");
    auto waiting = std::make_unique<Pos>(port);
    ASSERT_TRUE(waiting->isWelcomed());
    waiting->send("\033b2\033e");
    awaitRound(port);
    clock_.advance(1s);
    waiting.reset();

    listener_->start();
    EXPECT_EQ(processNextBill(), "\033b1\033e");
    runUntil([&] { return !abandoned_.empty(); });
    EXPECT_THAT(abandoned_, testing::ElementsAre("\033b2\033e"));
    EXPECT_TRUE(bills_.empty());
    EXPECT_THAT(log_.entries.take(),
                testing::ElementsAre(test::Coded{-1240,
                                                 "TCP-IP LISTENER: Úloha sa zahodila: jej odosielateľ sa odpojil, "
                                                 "kým čakala na svoj rad."_cp1250}));
}

/// The hang-up counts from when it happened, also while the waiting jobs leave no room to read on: a sender that hangs
/// up right after sending has given up on none of its jobs, however long they then wait, and one that waits first has
/// given up on all of them, those still unread included.
TEST_F(TcpListener, JudgesAHangUpByWhenItHappenedAlsoUnderAFullQueue)
{
    const std::string large = "\033n" + std::string(JobFramer::kMaxJobSize / 2, 'x') + "\033e";
    const std::string jobs = large + large + "\033b1\033e";  // The first two fill the queue.
    const std::uint16_t port = start();
    listener_->stop();

    auto pos = std::make_unique<Pos>(port);
    ASSERT_TRUE(pos->isWelcomed());
    pos->send(jobs);
    awaitRound(port);
    pos.reset();
    awaitRound(port);
    clock_.advance(5s);
    listener_->start();
    EXPECT_EQ(processNextBill(), large);
    EXPECT_EQ(processNextBill(), large);
    EXPECT_EQ(processNextBill(), "\033b1\033e");
    EXPECT_TRUE(abandoned_.empty());

    listener_->stop();
    pos = std::make_unique<Pos>(port);
    ASSERT_TRUE(pos->isWelcomed());
    pos->send(jobs);
    awaitRound(port);
    clock_.advance(1s);
    pos.reset();
    awaitRound(port);
    listener_->start();
    runUntil([&] { return abandoned_.size() == 3; });
    EXPECT_THAT(abandoned_, testing::ElementsAre(large, large, "\033b1\033e"));
    EXPECT_TRUE(bills_.empty());
}

/// Fill, a repeated ESC e and a stray ESC between jobs begin none, however long or slow they are and whoever sends
/// them: nothing of them is delivered, times out, is cut short by a hang-up, or joins the next job.
TEST_F(TcpListener, WhatBeginsNoJobIsNoneWhateverItsLengthPaceOrSender)
{
    const std::uint16_t port = start();
    const auto sendSlowly = [&](const Pos& pos, std::initializer_list<std::string_view> parts) {
        for (const std::string_view part : parts) {
            pos.send(part);
            awaitRound(port);
            clock_.advance(1s);
            awaitRound(port);
        }
    };
    auto first = std::make_unique<Pos>(port);
    ASSERT_TRUE(first->isWelcomed());
    first->send("\033d\033e" + std::string(JobFramer::kMaxJobSize + 1, '\0') + "\033\r\n");
    EXPECT_EQ(processNextBill(), "\033d\033e");
    // Nor does what leads up to no record: text, or an ESC that no letter of a job follows, before a pause.
    sendSlowly(*first, {"\033", std::string_view("\0", 1), "\033e\r\n", "\033", "\033", "\033\005", "text"});
    first->send("\033I\033e");
    EXPECT_EQ(processNextBill(), "\033I\033e");
    first->stopSending();
    EXPECT_EQ(first->receive(), "");

    {
        const Pos second(port);
        ASSERT_TRUE(second.isWelcomed());
        std::string lineEnds;
        while (lineEnds.size() <= JobFramer::kMaxJobSize)
            lineEnds += "\r\n";
        second.send(lineEnds);
        sendSlowly(second, {"\r\n", "\033", std::string(JobFramer::kMaxJobSize + 1, 'a')});
        second.stopSending();
        EXPECT_EQ(second.receive(), "");
    }
    const Pos third(port);
    ASSERT_TRUE(third.isWelcomed());
    third.send("\033b1\033e");
    EXPECT_EQ(processNextBill(), "\033b1\033e");
    EXPECT_TRUE(bills_.empty());
    EXPECT_TRUE(log_.entries.all().empty());
}

/// A halted till takes nothing for a while. A POS that asks for its last document learns why at once, and what it sent
/// before is dropped, as is whatever a POS that gives up leaves behind: neither is done behind its back later.
TEST_F(TcpListener, WhileHaltedAnswersTheQuestionForTheLastDocumentAndDropsWhatWasGivenUp)
{
    const std::uint16_t port = start();
    listener_->halt();
    Pos(port).send("\033b1\033e");
    runUntil([&] { return !abandoned_.empty(); });
    EXPECT_THAT(abandoned_, testing::ElementsAre("\033b1\033e"));

    const Pos asking(port);
    ASSERT_TRUE(asking.isWelcomed());
    asking.send("\033b2\033e\033I\033e");
    runUntil([&] { return !passedOver_.empty() && !passedOver_.back().empty(); });
    EXPECT_THAT(passedOver_.back(), testing::ElementsAre("\033b2\033e"));
    EXPECT_EQ(asking.receive(kLastDocument.size()), kLastDocument);

    asking.send("\033b3\033e\033i\033e");
    runAWhile();
    EXPECT_TRUE(bills_.empty());
    listener_->start();
    EXPECT_EQ(processNextBill(), "\033b3\033e");
    EXPECT_EQ(processNextBill(), "\033i\033e");
    EXPECT_THAT(log_.entries.take(),
                testing::ElementsAre(test::Coded{-1240,
                                                 "TCP-IP LISTENER: Zahodené úlohy: 1. Ich odosielateľ sa odpojil "
                                                 "skôr, než prišli na rad."_cp1250},
                                     test::Coded{-1240,
                                                 "TCP-IP LISTENER: Zahodené úlohy: 1. Ich odosielateľ sa opýtal "
                                                 "na posledný doklad, kým sa úlohy neprijímali."_cp1250}));
}

/// A job that the model cannot judge now is offered again on a later round, without a start in between. A paused
/// listener offers only a job that nothing of its sender waits before; every change of what is offered looks anew.
TEST_F(TcpListener, OffersAgainWhatTheModelCouldNotJudgeAndAPausedOneOnlyWhatIsAlone)
{
    const std::uint16_t port = start();
    const Pos asking(port);
    ASSERT_TRUE(asking.isWelcomed());
    isModelBusy_ = true;
    listener_->halt();
    asking.send(kLastDocumentQuestion);
    runUntil([&] { return offers_ > 2; });
    isModelBusy_ = false;
    runUntil([&] { return !passedOver_.empty(); });
    EXPECT_EQ(asking.receive(kLastDocument.size()), kLastDocument);

    passedOver_.clear();
    listener_->pause();
    asking.send("\033b1\033e" + std::string(kLastDocumentQuestion));
    runAWhile();
    EXPECT_THAT(passedOver_, testing::ElementsAre(testing::IsEmpty()));  // Only the first is alone.
    listener_->halt();
    runUntil([&] { return passedOver_.size() > 1 && !passedOver_.back().empty(); });
    EXPECT_THAT(passedOver_.back(), testing::ElementsAre("\033b1\033e"));
    EXPECT_EQ(asking.receive(kLastDocument.size()), kLastDocument);

    listener_->pause();  // Nor does it drop the job of a sender that hangs up as soon as it has sent it.
    asking.send("\033b2\033e");
    asking.stopSending();
    runAWhile();
    listener_->start();
    EXPECT_EQ(processNextBill(), "\033b2\033e");
}

TEST_F(TcpListener, ServesOneClientAtATime)
{
    const std::uint16_t port = start();
    const Pos first(port);
    ASSERT_TRUE(first.isWelcomed());
    EXPECT_EQ(Pos(port).receive(), "RK3100 -1");

    first.stopSending();
    EXPECT_EQ(first.receive(), "");
    EXPECT_TRUE(Pos(port).isWelcomed());
}

TEST_F(TcpListener, RefusesPeersByTheirPlainAddress)
{
    const std::tuple<bool, const char*, bool, bool> cases[] = {{false, "127.0.0.1", false, false},
                                                               {true, "10.0.0.1", true, false},
                                                               {true, "127.0.0.1", true, true},
                                                               {false, "10.0.0.1", false, true}};
    sandbox_.config().tcpWelcomeMsg = false;
    for (const auto& [filtering, address, allowed, served] : cases) {
        settings().filtering = filtering;
        settings().peers = {{address, allowed}};
        const Pos pos(start());
        pos.stopSending();
        EXPECT_EQ(pos.receive(), served ? "" : "RK3100 Pristup zamietnuty") << filtering << address;
    }
}

TEST_F(TcpListener, RefusesAJobThatStallsAndDisconnectsAnIdleClient)
{
    const test::Coded timedOut{-1240,
                               "TCP-IP LISTENER: Úloha neprišla celá: pred jej koncom <ESC>e bola pauza dlhšia ako "
                               "pol sekundy."_cp1250};
    const std::uint16_t port = start();
    const Pos pos(port);
    ASSERT_TRUE(pos.isWelcomed());
    for (const std::string stalled : {"\033bstalled", "\033b\033Fnever closed\033e"}) {
        pos.send(stalled);
        runUntil([this] {
            clock_.advance(100ms);
            return !bills_.empty();
        });
        EXPECT_EQ(refuseNextBill(), std::pair(timedOut, stalled));
    }

    pos.send("\033d\033e\r\n");
    EXPECT_EQ(processNextBill(), "\033d\033e");
    clock_.advance(1s);
    awaitRound(port);
    EXPECT_TRUE(bills_.empty());  // What is no job yet is no job that stalled.
    clock_.advance(7001s);
    EXPECT_EQ(pos.receive(), "Client odpojeny z dovodu neaktivity");
}

/// A stray ESC that a pause leaves is dropped. Joined to the next job's text, its letter would make a record in front
/// of the job's first one, which a PX2100 refuses, or a printer command that nobody sent.
TEST_F(TcpListener, DropsAStrayEscThatAPauseLeaves)
{
    const std::uint16_t port = start();
    const Pos pos(port);
    ASSERT_TRUE(pos.isWelcomed());
    for (const std::string text : {"Hello\r\n", "5 ks\r\n", "k"}) {
        pos.send("\033");
        awaitRound(port);  // It has been read.
        clock_.advance(1s);
        awaitRound(port);
        pos.send(text + "\033d\033e");
        EXPECT_EQ(processNextBill(), text + "\033d\033e");
    }
}

TEST_F(TcpListener, RefusesAnOversizedJobAndTakesTheNextAfterItsEndOrAPause)
{
    const test::Coded oversized{-1240,
                                "TCP-IP LISTENER: Úloha je väčšia ako 1048576 bajtov, preto sa zahodila."_cp1250};
    const std::string head(JobFramer::kOversizedJobHead, 'x');
    const std::uint16_t port = start();
    const Pos pos(port);
    ASSERT_TRUE(pos.isWelcomed());
    pos.send("\033b" + std::string(JobFramer::kMaxJobSize - 1, 'x') + "\033btail\033e\033d\033e");
    EXPECT_EQ(refuseNextBill(), std::pair(oversized, ("\033b" + head).substr(0, head.size())));
    EXPECT_EQ(processNextBill(), "\033d\033e");

    // Neither an end that never comes nor a stopped listener keeps the rest of the job from ending at a pause.
    for (const std::string& opening : {std::string("\033b"), std::string("\033F")}) {
        pos.send(opening + std::string(JobFramer::kMaxJobSize + 1 - opening.size(), 'x'));
        const auto dropped = nextBill();  // Once the last byte has come.
        clock_.advance(1s);
        awaitRound(port);
        pos.send("\033d\033e");
        EXPECT_EQ(test::failureOf([&] { dropped->text(); }), oversized);
        EXPECT_EQ(dropped->data(), (opening + head).substr(0, head.size()));
        listener_->start();
        EXPECT_EQ(processNextBill(), "\033d\033e");
    }
}

TEST_F(TcpListener, TellsOfEveryJobThatItLeavesWhenItIsClosed)
{
    const std::uint16_t port = start();
    const Pos pos(port);
    ASSERT_TRUE(pos.isWelcomed());
    pos.send("\033d\033e");
    EXPECT_EQ(processNextBill(), "\033d\033e");
    listener_->stop();
    // Two whole jobs and one begun, which the listener may or may not have read by the time it closes.
    pos.send("\033x\033e\033d\033e\033b");
    listener_->close();
    EXPECT_EQ(dropped_, 3u);
    EXPECT_THAT(
        log_.entries.all(),
        testing::Contains(test::Coded{-1240, "TCP-IP LISTENER: Pri zatvorení zostali nespracované úlohy: 3."_cp1250}));
    EXPECT_EQ(pos.receive(), "");  // Its sender learns that nobody will answer.

    listener_.reset();
    EXPECT_EQ(dropped_, 3u);
}

TEST_F(TcpListener, OutlastsNewSettingsUnlessItsOwnHaveChanged)
{
    createListener();
    const auto outlasts = [this](auto change) {
        Configuration changed = sandbox_.config();
        change(changed);
        return listener_->shouldOutlast(changed);
    };
    EXPECT_TRUE(outlasts([](Configuration& c) { c.outWidth = 32; }));
    EXPECT_FALSE(outlasts([](Configuration& c) { c.listenerType = ListenerType::Folder; }));
    EXPECT_FALSE(outlasts([](Configuration& c) { c.tcpListener.port = 12001; }));
    EXPECT_FALSE(outlasts([](Configuration& c) { c.tcpListener.addPeer("10.0.0.1", false); }));
}

TEST_F(TcpListener, ReportsATakenPort)
{
    const platform::TcpServer other(0);
    settings().port = other.port();
    EXPECT_EQ(test::failureOf([this] { start(); }),
              (test::Coded{-1240, "Port " + std::to_string(other.port()) + " je obsadený inou aplikáciou"_cp1250}));
}

TEST_F(TcpListener, UnknownTypeGivesNoListener)
{
    sandbox_.config().listenerType = ListenerType{2};
    createListener();
    EXPECT_EQ(listener_, nullptr);
}

}  // namespace
}  // namespace nolta::qm3100::dal
