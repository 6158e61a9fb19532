/*
 * Checks the two status texts for a POS, the description of the CHDU and the real-time status of
 * the printer. The first is built from an info structure, the certificate's data and the
 * configuration; the second from a raw status string, which holds a busy digit, five status bytes
 * and optional memory figures. Missing or unreadable parts must still give a complete document
 * with defaults. The fixed clock matters because the real-time status contains the current time,
 * which is also compared.
 */
#include "model/pos/status_documents.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include <gmock/gmock.h>

#include "foundation/json_reader.h"
#include "platform/calendar.h"
#include "support/fake_clock.h"
#include "support/sandbox.h"

namespace nolta::qm3100::bll {
namespace {

using namespace std::string_literals;
using testing::EndsWith;
using testing::HasSubstr;

class StatusDocuments : public testing::Test {
protected:
    test::Sandbox sandbox;
    test::FakeClock clock{"2025-07-04T09:06:53"};
};

TEST_F(StatusDocuments, DescribeTheChduInAFixedOrder)
{
    CHDU::Info info;
    info.status = '0';
    info.model = "CHDU3100";
    // Six raw bytes, written as hexadecimal digits with a hyphen after the fourth.
    info.serialNumber = "\x01\x02\x03\x04\xAB\xCD";
    info.chduVersion = "1.0.0";
    // More than 32 bits can hold, so the figure has to stay 64 bits wide up to the text.
    info.capacity = 5'000'000'000;
    info.freeCapacity = 17;
    info.lastReceipt = "250313000042";
    info.lastProcessDate = platform::localTime(test::moment("2025-03-13T00:00:00"));
    // The suffix s keeps the zero bytes in the string; the document must end the number at the
    // first of them.
    info.lastErrorReceipt = "202503131705000041\0\0\0\0"s;
    info.offlineCount = 3;
    // The quote and the backslash have to be escaped in the JSON.
    info.processorVersion = "v\"2\\";
    sandbox.config().printer.test = true;
    sandbox.config().vatRates = {23, 19, 0, 5, 20, 10, 1};

    // Half past midnight is a sharp test of the date: an hour's shift backwards would give
    // 2026-04-30. The vatId is the position in vatRates, counted from 1.
    EXPECT_EQ(buildChduInfoJson(info, {"88812345678900001", test::moment("2026-05-01T00:30:00")}, sandbox.config()),
              R"({"name":"CHDU3100","printerReady":true,"serialNumber":"01020304-ABCD","spaceTotal":5000000000,)"
              R"("spaceFree":17,"version":"1.0.0","type":"CHDU3100","ppekkVersion":"2.5.3",)"
              R"("lastReceipt":"250313000042","lastProcDate":"2025-03-13","certifValid":"2026-05-01",)"
              R"("errorReceipt":"202503131705000041","offlineCount":3,"procType":"v\"2\\",)"
              R"("cashCode":"88812345678900001","testMode":true,"vat":[{"vatId":1,"vatRate":23},)"
              R"({"vatId":2,"vatRate":19},{"vatId":3,"vatRate":0},{"vatId":4,"vatRate":5},{"vatId":5,"vatRate":20},)"
              R"({"vatId":6,"vatRate":10},{"vatId":7,"vatRate":1}]})");
}

TEST_F(StatusDocuments, DescribeAMissingChduAsEmpty)
{
    CHDU::Info info;
    // Begins with a zero byte, so nothing is left of the number and the document says null.
    info.lastErrorReceipt = "\0rest"s;

    const std::string json = buildChduInfoJson(info, {"", test::moment("2026-05-01T00:30:00")}, sandbox.config());

    EXPECT_THAT(json, HasSubstr(R"("printerReady":false,"serialNumber":"","spaceTotal":0,)"));
    // An empty calendar time gives year 1900, month 1 and day 0. The certificate's date is null
    // although a moment was passed, here together with an empty cash code.
    EXPECT_THAT(json, HasSubstr(R"("lastProcDate":"1900-01-00","certifValid":null,"errorReceipt":null,)"));
}

TEST_F(StatusDocuments, DescribeAPrinterThatGaveNoStatus)
{
    // Compared character by character, including the spaces after the first two colons and the
    // colon within the key of the time.
    const std::string expected =
        R"({"name": "realTimeStatus", "printerBusy": true,"dayOpen":true,"dateTime:":"2025-07-04T09:06:53+02:00",)"
        R"("readTimeout":true,"printerStatus":{"drawerPin":0,"online":false,"waitForRecowery":false,)"
        R"("paperFeed":false},"offlineStatus":{"coverOpen":false,"paperFeed":false,"paperEnd":false,"error":false},)"
        R"("errorStatus":{"recoverable":false,"autocutter":false,"unrecoverable":false,"autorecoverable":false},)"
        R"("sensorStatus":{"paperNearEnd":false,"paperError":false},"slipPrinterStatus":{"slipExists":false,)"
        R"("slipSelect":true,"waitforPaperInsert":false,"topSensorPaperPresent":true,"bofSensorPaperPresent":true},)"
        R"("NvGraphicsMemory":{"NvMemTotal":0,"NvMemFree":0,"DownloadMemFree":0}})";

    // Four zero bytes after the first, too few bytes, and nothing at all count alike. The 0x12 of
    // the second string would mean online in a full status, yet the document says false; the empty
    // string still means busy.
    for (const std::string& status : {"1\x1A\0\0\0\0T:0;F:0;D:0;"s, "1\x12"s, ""s})
        EXPECT_EQ(buildRealTimeStatusJson(status, true), expected);
}

/// The values in which the document of `status` differs from that of an idle printer without any flag.
std::string changesFromIdle(const std::string& status)
{
    JsonReader idle(buildRealTimeStatusJson("0\x12\x12\x12\x12\x12", false));
    JsonReader other(buildRealTimeStatusJson(status, false));
    idle.parse();
    other.parse();
    std::string changes;
    // Entries are paired by position, since a key such as paperFeed occurs in more than one group.
    // Changes are joined without a separator, so a second, unexpected one spoils the comparison.
    for (std::size_t i = 0; i < idle.entries().size(); ++i) {
        if (const JsonReader::Entry& entry = other.entries().at(i); entry.value != idle.entries()[i].value)
            changes += entry.key + '=' + entry.value;
    }
    return changes;
}

TEST_F(StatusDocuments, GiveEachStatusBitItsOwnMember)
{
    // The bits tried one at a time on top of the idle value 0x12; 0x12 | 0x08 gives 0x1A, for
    // example.
    const int masks[] = {0x04, 0x08, 0x20, 0x40};
    const char* const changes[5][4] = {
        {"drawerPin=1", "online=false", "waitForRecowery=true", "paperFeed=true"},
        {"coverOpen=true", "paperFeed=true", "paperEnd=true", "error=true"},
        {"recoverable=true", "autocutter=true", "unrecoverable=true", "autorecoverable=true"},
        {"paperNearEnd=true", "paperNearEnd=true", "paperError=true", "paperError=true"},
        {"slipSelect=false", "waitforPaperInsert=true", "topSensorPaperPresent=false", "bofSensorPaperPresent=false"},
    };
    for (std::size_t byte = 0; byte < 5; ++byte) {
        for (std::size_t bit = 0; bit < 4; ++bit) {
            std::string status = "0\x12\x12\x12\x12\x12";
            // Index 0 is the busy digit, so the status bytes begin at 1.
            status[byte + 1] = static_cast<char>(0x12 | masks[bit]);
            EXPECT_EQ(changesFromIdle(status), changes[byte][bit]);
        }
    }
    EXPECT_EQ(changesFromIdle("1\x12\x12\x12\x12\x12"), "printerBusy=true");
    // Zero for the second, third and fifth byte changes a single member, the one that tells
    // whether there is a slip printer.
    EXPECT_EQ(changesFromIdle("0\x12\0\0\x12\0"s), "slipExists=false");
}

TEST_F(StatusDocuments, WriteOnlyNumbersAsMemoryFigures)
{
    // An empty, missing or non-numeric figure becomes 0, and 007 becomes 7, because JSON allows no
    // leading zeros.
    const std::pair<std::string, std::string> cases[] = {
        {"T:262144;F:1024;D:77", R"({"NvMemTotal":262144,"NvMemFree":1024,"DownloadMemFree":77}})"},
        {"T:;F:007\0;"s, R"({"NvMemTotal":0,"NvMemFree":7,"DownloadMemFree":0}})"},
        {"T:\"x\";F:", R"({"NvMemTotal":0,"NvMemFree":0,"DownloadMemFree":0}})"},
    };
    for (const auto& [memory, json] : cases)
        EXPECT_THAT(buildRealTimeStatusJson("0\x12\x12\x12\x12\x12" + memory, false), EndsWith(json));
}

TEST_F(StatusDocuments, AreDatedWithTheLocalOffset)
{
    // In a TZ string a positive offset lies west of Greenwich, so NST3:30 is three and a half
    // hours behind UTC: 07:06:53 becomes 03:36:53.
    for (const auto& [zone, time] : {std::pair{"UTC0", "07:06:53Z\""}, {"NST3:30", "03:36:53-03:30\""}}) {
        setenv("TZ", zone, 1);
        // Makes the C library take over the new TZ; localtime_r need not do so by itself.
        tzset();
        EXPECT_THAT(buildRealTimeStatusJson("0", false), HasSubstr(time));
    }
}

}  // namespace
}  // namespace nolta::qm3100::bll
