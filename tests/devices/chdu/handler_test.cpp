/*
 * Tests the CHDU handler against a scripted device. A test queues replies, calls the handler and
 * compares its results, the stored configuration and the recorded requests. Because `exchange` is
 * the one place where replies are handed out, the number of requests also shows what came from a
 * cache. Replies left in the queue carry over to the next call, so their order must match the
 * order of the calls.
 */
#include "devices/chdu/handler.h"

#include <deque>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "devices/chdu/info_answer.h"
#include "foundation/bytes.h"
#include "support/fake_clock.h"
#include "support/sandbox.h"

namespace nolta::CHDU {
namespace {

using namespace std::string_literals;
using qm3100::dal::PrinterModel;
using test::infoAnswer;
using testing::ElementsAre;
using testing::IsEmpty;

// The two refusals differ in effect: for the offline count this one means zero documents, while
// `kPortError` leaves the count unknown.
const Response kNoRecord({'\x15', 'E', 'N'});
const Response kPortError({'\x15', 'E', 'C'});

Response accepted(std::string data = "")
{
    Response reply({'\x06', 'E', 'O'});
    reply.setData(std::move(data), false);
    return reply;
}

/// Gives the prepared replies in turn, and then refuses.
class ScriptedHandler : public IHandler {
public:
    Vault& vault() override { throw std::logic_error("no vault"); }

    PrinterModel model = PrinterModel::Px2100;
    std::deque<Response> replies;
    std::vector<std::string> requests;  ///< "RXN 202403051407 #17 x2 payload": stamp, argument and retries.

private:
    Response exchange(const Packet& packet, int retries) override
    {
        // In the header, the type and command start at offset 2, the time stamp at 5 and the
        // big-endian argument at 12. Six stamp bytes are taken, so the seconds are left out, and
        // `erase` removes the separator after the fourth byte. The request is noted before the
        // reply is chosen, so refused ones count too.
        const std::string header = packet.header();
        requests.push_back(fmt::format("{} {} #{} x{} {}", header.substr(2, 3),
                                       toGroupedHex(header.substr(5, 6)).erase(8, 1),
                                       bytesToUInt32BE(header.substr(12)), retries, packet.payload().substr(0, 20)));
        if (replies.empty())
            return kNoRecord;
        const Response reply = replies.front();
        replies.pop_front();
        return reply;
    }

    PrinterModel printerModel() override { return model; }
};

class ChduHandler : public testing::Test {
protected:
    test::Sandbox sandbox;
    // Requests without a stamp of their own show this time, as 202503140926.
    test::FakeClock clock{"2025-03-14T09:26:53"};
    ScriptedHandler chdu;
};

TEST_F(ChduHandler, StopsALongRequestAtTheFirstRefusedChunk)
{
    // The third reply would accept another chunk, but the refusal of the second must end the
    // request.
    chdu.replies = {accepted(), kPortError, accepted()};
    const Response reply = chdu.request(RequestBuilder(std::string(60000, 'x')).write().command("BT").build(), 0);
    EXPECT_TRUE(reply.isRefusedWith(kStatusPortError));
    EXPECT_EQ(chdu.requests.size(), 2);
}

TEST_F(ChduHandler, CachesAValidInformationRecordUntilAReadIsRefused)
{
    chdu.replies = {accepted(infoAnswer())};
    chdu.readInfo(false);
    EXPECT_EQ(chdu.readInfo(false).lastReceipt, "240305000017");
    EXPECT_EQ(chdu.requests.size(), 1);

    // No reply is left, so the forced read is refused. That empties the cache but keeps the
    // version and model in the configuration; an accepted answer that is too short to read clears
    // those as well.
    EXPECT_FALSE(chdu.readInfo(true).isValid());
    EXPECT_FALSE(chdu.cachedInfo().isValid());
    EXPECT_EQ(sandbox.config().chduVersion + ' ' + sandbox.config().chduModel, "1.0.0 CHDU3100");

    chdu.replies = {accepted("too short")};
    chdu.readInfo(false);
    EXPECT_EQ(sandbox.config().chduVersion + sandbox.config().chduModel, "");
}

TEST_F(ChduHandler, LooksForTheLastReceiptInTheMonthOfTheLastProcessing)
{
    // The first answer carries receipt number 000000 but a processing date of 20240305, so the
    // handler asks again with that day as the stamp and takes the second answer.
    chdu.replies = {accepted(infoAnswer("200101000000")), accepted(infoAnswer("240305000017"))};
    EXPECT_EQ(chdu.readInfo(true).lastReceipt, "240305000017");
    EXPECT_THAT(chdu.requests, ElementsAre("RIA 202503140926 #0 x1 ", "RIA 202403050000 #0 x1 "));

    // Numbering asks about one month, and must learn that it has no receipt.
    chdu.replies = {accepted(infoAnswer("200101000000")), accepted(infoAnswer("240305000017"))};
    // This is 1 January 2025, as `tm_year` counts from 1900 and `tm_mon` is 0. The second reply
    // stays unused.
    EXPECT_EQ(chdu.readInfoAt(std::tm{.tm_mday = 1, .tm_year = 125}).lastReceipt, "200101000000");
}

TEST_F(ChduHandler, CountsAllOfflineDocumentsAndListsThoseThatPassTheFilter)
{
    EKasa::ChduDocumentFilter filter;
    filter.setNumbers(1, 17);
    // Number 18 fails the filter but still counts as offline, and the malformed line counts for
    // nothing: one document is listed, two are counted.
    chdu.replies = {accepted("202403051407000017\n202403051409000018\nshort\n")};
    EXPECT_THAT(chdu.readXH(filter), ElementsAre("202403051407000017"));
    EXPECT_EQ(chdu.offlineCount(), 2);

    // Only the accepted write raises the count, from 2 to 3.
    chdu.replies = {accepted(), kPortError};
    const Packet offline = RequestBuilder("document").write().command("XN").build();
    chdu.request(offline, 0);
    chdu.request(offline, 0);
    EXPECT_EQ(chdu.offlineCount(), 3);
}

TEST_F(ChduHandler, AsksForTheOfflineCountUntilItKnowsIt)
{
    // The port error gives -1 and is not remembered, so the next call asks again. The missing
    // record gives a 0 that is remembered, and the third reply waits until the reset.
    chdu.replies = {kPortError, kNoRecord, accepted("202403051407000017\n")};
    EXPECT_EQ(chdu.offlineCount(), -1);
    EXPECT_EQ(chdu.offlineCount(), 0);
    EXPECT_EQ(chdu.offlineCount(), 0);
    chdu.resetOfflineCount();
    EXPECT_EQ(chdu.offlineCount(), 1);
}

TEST_F(ChduHandler, NotesAnAttemptOnlyOnADocumentThatItCanRead)
{
    chdu.replies = {accepted("stored"), accepted(), accepted("stored"), accepted()};
    chdu.writeXR("202403051407000017");
    chdu.writeXRAppended("202403051407000017", "+more");
    chdu.writeXR("202403051409000018");
    // A stored document is read first and then written back: as a single space by `writeXR`, as
    // the old text plus the addition by `writeXRAppended`. The third read finds no reply, so no
    // write follows. The last six digits of the stamp become the argument, 000017 giving #17.
    EXPECT_THAT(chdu.requests,
                ElementsAre("RXN 202403051407 #17 x2 ", "WXR 202403051407 #17 x1  ", "RXN 202403051407 #17 x2 ",
                            "WXR 202403051407 #17 x1 stored+more", "RXN 202403051409 #18 x2 "));
}

TEST_F(ChduHandler, NoticesAnotherChdu)
{
    // A refused read reports a change but does not replace the remembered identity, so the
    // following "one" counts as unchanged.
    chdu.replies = {accepted("one"), accepted("one"), kPortError, accepted("one"), accepted("two")};
    for (const bool changed : {true, false, true, false, true})
        EXPECT_EQ(chdu.identityChanged(), changed) << chdu.requests.size();
}

TEST_F(ChduHandler, InterpretsTheDeviceAnswers)
{
    // The state comes from the answer: "0" gives 0, "00" gives 1 and a refusal -1. The capacity
    // needs more than 32 bits, and the version ends at its first null byte.
    chdu.replies = {accepted("0"), accepted("00"), kPortError, accepted("5000000000"), accepted("1.2\0\0x"s)};
    for (const int state : {0, 1, -1})
        EXPECT_EQ(chdu.irState(), state);
    EXPECT_EQ(chdu.readIF(), 5'000'000'000);
    EXPECT_EQ(chdu.readIV(), "1.2");
    // The refused read returns an empty version yet leaves the stored one in place.
    EXPECT_EQ(chdu.readIV(), "");
    EXPECT_EQ(sandbox.config().chduVersion, "1.2");
    EXPECT_THROW(chdu.readIF(), std::invalid_argument);
}

TEST_F(ChduHandler, LeavesTheRecordsOfAPx3100Alone)
{
    chdu.model = PrinterModel::Px3100;
    chdu.replies = {accepted(infoAnswer())};
    // None of these may reach the device: the whole test sends one request, for the information
    // record. The version is reported as PX3100 although that record says 1.0.0.
    EXPECT_EQ(chdu.readUC() + chdu.readUA() + chdu.readUI() + chdu.readIR() + chdu.readIN(), "");
    EXPECT_EQ(chdu.readIF(), 0);
    EXPECT_THAT(chdu.readXH(), IsEmpty());
    EXPECT_EQ(chdu.readIV(), "PX3100");
    EXPECT_EQ(sandbox.config().chduVersion, "PX3100");
    EXPECT_THAT(chdu.requests, ElementsAre("RIA 202503140926 #0 x1 "));
}

}  // namespace
}  // namespace nolta::CHDU
