/*
 * Tests how `extractReceipt` rebuilds a receipt from a stored text in which printed lines,
 * requests and answers follow one another. The request supplies the document, the answer its
 * result, and the stamp passed in becomes the bill number. The cases vary order, repetition and
 * damage.
 */
#include "devices/chdu/stored_document.h"

#include <gtest/gtest.h>

#include "devices/fiscal/ekasa_messages.h"
#include "ekasa/client/envelope.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/model/receipt_data.h"
#include "foundation/text.h"
#include "support/sandbox.h"

namespace nolta::qm3100::dal {
namespace {

using test::confirmation;
using test::receiptRequest;

constexpr char kStamp[] = "202503131705000042";

class StoredDocument : public testing::Test {
    test::Sandbox sandbox_;
};

TEST_F(StoredDocument, GivesTheRequestItsDataAndTheAnswer)
{
    // The answer may stand before or after its request.
    for (const std::string& text :
         {"Printed\r\n" + receiptRequest() + confirmation(), confirmation() + receiptRequest()}) {
        const be::Receipt receipt = extractReceipt(text, kStamp);
        ASSERT_TRUE(receipt.receiptData);
        EXPECT_EQ(receipt.receiptData->receiptNumber(), 42);
        EXPECT_EQ(receipt.okp(), test::kOkp);
        EXPECT_EQ(receipt.ekasaResponse().id(), test::kUid);
        EXPECT_EQ(receipt.sendingCount(), 1);
        EXPECT_EQ(receipt.billNumber(), kStamp);
    }
}

TEST_F(StoredDocument, TakesTheFirstRequestAndTheLastAnswerAndCountsTheSendings)
{
    // The changed copies show which one was used: the first request still says "pkp", and the last
    // answer has the expected id. Three requests that each state a count of 1 give 3 sendings.
    const std::string laterCopy = replaceAll(receiptRequest(), ">pkp<", ">later<");
    const std::string earlierAnswer = replaceAll(confirmation(), test::kUid, "earlier");
    const be::Receipt receipt =
        extractReceipt(receiptRequest() + earlierAnswer + laterCopy + confirmation() + laterCopy, kStamp);
    EXPECT_EQ(receipt.pkp(), "pkp");
    EXPECT_EQ(receipt.ekasaResponse().id(), test::kUid);
    EXPECT_EQ(receipt.sendingCount(), 3);

    // This is the largest 32-bit signed number, so adding another sending must not turn the count
    // negative.
    const std::string damaged = replaceAll(receiptRequest(), R"(SendingCount="1")", R"(SendingCount="2147483647")");
    EXPECT_GT(extractReceipt(damaged + damaged, kStamp).sendingCount(), 0);
}

TEST_F(StoredDocument, ReadsALocation)
{
    const std::string request = R"(<?xml version="1.0"?><Envelope><Header/><Body Id="id-TheBodyId">
<ekasa:RegisterLocationRequest><ekasa:Header SendingCount="2"/>
<ekasa:LocationData CreateDate="2025-03-13T17:05:00+01:00"><ekasa:Location><ekasa:Other>Trh</ekasa:Other>
</ekasa:Location></ekasa:LocationData></ekasa:RegisterLocationRequest></Body></Envelope>)";
    const be::Receipt receipt = extractReceipt(request + confirmation("Location"), kStamp);
    EXPECT_TRUE(receipt.isLocationDocument());
    EXPECT_FALSE(receipt.receiptData);
    // One request that states a count of 2 gives 2, so the stated count matters as well as the
    // number of copies.
    EXPECT_EQ(receipt.sendingCount(), 2);
    EXPECT_EQ(receipt.ekasaResponse().code(), 0);
}

TEST_F(StoredDocument, ABrokenAnswerLeavesTheRequestUsable)
{
    // The answer breaks off after 100 characters. It yields a code other than 0, while the data of
    // the request stays available.
    const be::Receipt receipt = extractReceipt(receiptRequest() + confirmation().substr(0, 100), kStamp);
    EXPECT_EQ(receipt.okp(), test::kOkp);
    EXPECT_NE(receipt.ekasaResponse().code(), 0);
}

TEST_F(StoredDocument, WithoutAUsableRequestIsEmpty)
{
    for (const std::string& text :
         {std::string(), std::string("Printed"), confirmation(), receiptRequest().substr(0, 300)}) {
        // Without a complete request even the stamp is not taken over, so an empty bill number
        // marks the failure.
        const be::Receipt receipt = extractReceipt(text, kStamp);
        EXPECT_EQ(receipt.billNumber(), "") << text;
        EXPECT_FALSE(receipt.request);
    }
}

}  // namespace
}  // namespace nolta::qm3100::dal
