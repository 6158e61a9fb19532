/*
 * Checks how a job's bytes become a Receipt and how that Receipt is changed and queried
 * afterwards. The loader tests cover which sequence leads a job, where its document begins and
 * ends, and which frames are refused, for both values of the PX2100 switch where they differ or
 * must agree. The later tests edit the text in place, so they compare whole byte strings,
 * including the order of inserted marks. The last one follows how the answers depend on the
 * request or location that the Receipt holds.
 */
#include "intake/receipt.h"

#include <gtest/gtest.h>

#include "ekasa/client/envelope.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/client/xml.h"
#include "ekasa/model/location.h"
#include "ekasa/model/receipt_data.h"
#include "foundation/text.h"
#include "intake/bill_loader.h"
#include "support/recorders.h"
#include "support/sandbox.h"

namespace nolta::qm3100::dal {
namespace {

using be::JobKind;
using be::Receipt;

// Passes false, the setting for a PX3100, under which a body such as "A" that holds no real item
// is accepted. The Receipt is moved out because its unique_ptr members rule out a copy.
Receipt read(const std::string& bill)
{
    return std::move(*BufferBillLoader(bill).readReceipts(false));
}

TEST(BillLoader, ClassifiesAJobByItsLeadingSequence)
{
    // Preparatory sequences are passed over until one can lead: after P1, a total and a doubled
    // ESC, it is ESC V that decides. A code may have a second character, as in "!p" and "XS", but
    // the 1 behind XS is already data. "\033!" at the very end stands on its own.
    const std::tuple<std::string, std::string, JobKind> cases[] = {
        {"\033b", "\033b", JobKind::Document},     {"\033P1\033k\033\033V\033e", "\033V", JobKind::Document},
        {"\033t\033d", "\033d", JobKind::Command}, {"\033{\033b", "\033b", JobKind::Document},
        {"\033G\r\n", "\033G", JobKind::Location}, {"\033o\033e", "\033o", JobKind::Command},
        {"\033nText", "\033n", JobKind::Command},  {"\033!p\033e", "\033!p", JobKind::Command},
        {"\033!", "\033!", JobKind::Command},      {"\033XS1", "\033XS", JobKind::Command},
    };
    for (const auto& [bill, code, kind] : cases) {
        const Receipt receipt = read(bill);
        EXPECT_EQ(receipt.sequence.code(), code) << bill;
        EXPECT_EQ(receipt.kind(), kind) << bill;
    }
}

// The ETX byte \003 closes a raw block, and only an ESC e behind it counts as the end. A job with
// no end at all is kept to its last byte.
TEST(BillLoader, TakesTheDocumentFromItsFirstEscThroughItsEnd)
{
    // Line ends and a repeated end lose nothing, and an ESC e within a block ends nothing.
    const std::pair<std::string, std::string> cases[] = {
        {"\r\n\033bA\033e\r\n \r\n", "\033bA\033e"},
        {"\033bA", "\033bA"},
        {"\033G\r\n^OA^k\r\n\033e\r\n\r\n\r\n\r\n\r\n\r\n\r\n", "\033G\r\n^OA^k\r\n\033e"},
        {"\033I\033e\033e\r\n", "\033I\033e"},
        {"\033b\033F\033e\003A\033e", "\033b\033F\033e\003A\033e"},
        {"\033@\033Fraw\033e\033b\003\033e", "\033@\033Fraw\033e\033b\003\033e"},
    };
    for (const auto& [bill, document] : cases)
        EXPECT_EQ(read(bill).text, document);
}

TEST(BillLoader, RefusesAChduRequestAndAJobThatNothingLeads)
{
    // The ESC # is found even behind the end of the document, and it is reported as a forbidden
    // sequence, not as something beyond the end.
    EXPECT_EQ(test::failureOf([] { read("\033b\033e\033#"); }),
              (test::Coded{-553, "Nepovolená sekvencia v doklade"_cp1250}));
    // A total alone cannot lead a job, so the second text fails just like plain text without any
    // ESC.
    for (const char* bill : {"text", "\033k1.00\033e\033"}) {
        EXPECT_EQ(test::failureOf([&] { read(bill); }), (test::Coded{-1001, "Inicializacna sekvencia nebola najdena"}));
    }
    const std::string empty = "Inicializacna sekvencia nebola najdena\r\nÚloha je prázdna."_cp1250;
    // Line ends, NUL, 0x1A and a lone ESC e amount to an empty job, which adds a second line to
    // the message. The length 6 is needed because the embedded NUL would otherwise cut the string
    // short.
    for (const std::string& bill : {std::string(), std::string("\x1A"), std::string("\r\n\033e\0\x1A", 6)}) {
        EXPECT_EQ(test::failureOf([&] { read(bill); }), (test::Coded{-1001, empty})) << bill;
    }
}

/// The mark tells that an editor saved the job in UTF-8, whose letters code page 1250 would garble for good.
TEST(BillLoader, RefusesAJobThatBeginsWithTheUtf8Mark)
{
    const std::string mark = "\xEF\xBB\xBF";
    const test::Coded refusal{-553,
                              "Úloha začína značkou BOM kódovania UTF-8, úlohy sa však píšu v kódovej stránke "
                              "1250"_cp1250};
    // The mark is judged before anything else: alone, it gets this refusal and not the one for an
    // empty job.
    for (const std::string& bill : {mark + "\033bA\033e", mark + "\r\n\033I\033e", mark}) {
        for (const bool px2100 : {true, false})
            EXPECT_EQ(test::failureOf([&] { std::ignore = BufferBillLoader(bill).readReceipts(px2100); }), refusal);
    }
    EXPECT_EQ(read("\r\n" + mark + "\033bA\033e").text, "\033bA\033e");  // Only in front of it all is it the mark.
}

/// A PX2100's jobs are carried out by the program, which refuses what it would otherwise drop. A PX3100 is given
/// them, and counts a command with more behind it as a document.
TEST(BillLoader, RefusesAFrameThatWouldLoseAPartOfTheJob)
{
    // An octal escape takes at most three digits, so "\0331NNN" is an ESC followed by the code
    // 1NNN.
    const std::string sale = "\033b^DA^k^Q1 \0331NNN 1\r\n\033k1\r\n\033e";
    const std::string front = "Sekvencia dokladu pred jeho začiatkom"_cp1250;
    const std::string command = "Za príkazom smie nasledovať iba <ESC>e"_cp1250;
    const std::string block =
        "Za blokom <ESC>F smú nasledovať iba medzery, konce riadkov, znaky NUL a 0x1A a ďalšie <ESC>e"_cp1250;
    // An empty message means that a PX2100 accepts the job. ESC @, ESC t and ESC p may stand in
    // front of a document, whereas a total there is refused. Sequences inside an ESC n text, such
    // as ESC E, or inside a closed ESC F block are data of that command and do not count as
    // something behind it. Text right behind a block gets the block message, but a whole document
    // there gets the command one.
    const std::tuple<std::string, std::string, JobKind> cases[] = {
        {"\033k1\r\n" + sale, front, JobKind::Document},
        {"\033P\001" + sale, front, JobKind::Document},
        {"\033N\001" + sale, front, JobKind::Document},
        {"\0332\001" + sale, front, JobKind::Document},
        {"\033H\001" + sale, front, JobKind::Document},
        {"\033i\001" + sale, command, JobKind::Document},
        {"\033!\010" + sale, command, JobKind::Document},
        {"\033\021" + sale, command, JobKind::Document},
        {"\033d\003" + sale, command, JobKind::Document},
        {"\033Q25031400001\r" + sale, command, JobKind::Document},
        {"\033o\033@\033e", command, JobKind::Document},
        {"\033@\033t\001\033p0\024\226" + sale, "", JobKind::Document},
        {"\033XS1\r2\r\033e", "", JobKind::Command},
        {"\033+d21\r19\r0\r5\r20\r10\r0\r\033e", "", JobKind::Command},
        {"\033n\033E\001Text\033G\001\033e", "", JobKind::Command},
        {"\033n\001" + sale, command, JobKind::Document},
        {"\033>\001" + sale, command, JobKind::Document},
        {"\033F\033b\003\033e", "", JobKind::Command},
        {"\033Fraw\003" + sale, command, JobKind::Document},
        {"\033FAB\003CD\033e", block, JobKind::Command},
        {std::string("\033FAB\003 \r\n\0\x1A\033e\033e", 14), "", JobKind::Command},
        // Some programs end a file with a DOS end-of-file mark, or fill it with NUL: neither holds a part of a job.
        {sale + "\r\n\x1A", "", JobKind::Document},
        {sale + std::string(3, '\0'), "", JobKind::Document},
    };
    for (const auto& [bill, px2100Failure, px3100Kind] : cases) {
        const auto px2100 = [&] { std::ignore = BufferBillLoader(bill).readReceipts(true); };
        if (px2100Failure.empty())
            EXPECT_NO_THROW(px2100()) << bill;
        else
            EXPECT_EQ(test::failureOf(px2100), (test::Coded{-553, px2100Failure})) << bill;
        // The same bytes must load without an error for a PX3100. A command followed by a document
        // then counts as a Document, so the kind can differ from what the leading sequence alone
        // suggests.
        EXPECT_EQ(read(bill).kind(), px3100Kind) << bill;
    }

    // Either family would be given nothing but the end, lose what follows it, or wait for ever for a block's end.
    const std::string early = "Sekvencia <ESC>e pred začiatkom úlohy"_cp1250;
    const std::string beyond =
        "Za koncom úlohy <ESC>e smú nasledovať iba medzery, konce riadkov, znaky NUL a 0x1A a ďalšie <ESC>e"_cp1250;
    const std::string unclosed = "Blok <ESC>F nie je ukončený znakom ETX"_cp1250;
    const std::string location = "Úloha s polohou smie obsahovať iba údaje o polohe"_cp1250;
    // ESC @ is only preparation, so an ESC e straight after it comes too early. An ETX in front of
    // a block does not close it, and closing a first block does nothing for a second one. In the
    // row with ESC e inside a block, the end that counts is the one after the ETX, and ESC x then
    // lies beyond it. A location job tolerates not even an ESC @ among its data.
    const std::pair<std::string, std::string> refused[] = {
        {"\033e\001" + sale, early},
        {"\033@\033e\033d\033e", early},
        {sale + "\r\n" + sale, beyond},
        {"\033i\001\033e" + sale, beyond},
        {"\033nHello\r\n\033e" + sale, beyond},
        {"\033d\033e\033d\033e", beyond},
        {"\033Fraw\033e\003\033e\r\n\033x\033e", beyond},
        {"\033G\r\n^OA^k\r\n\033e\r\n" + sale, beyond},
        {sale + " Thank you", beyond},
        {"\033Fraw\033e", unclosed},
        {"\033Fone\003\033Ftwo\033e", unclosed},
        {"\033b\003\033FA\033eB", unclosed},
        {"\033b^DA^k^Q1 \0331NNN 1\r\n\033F^B\r\n\033k1\r\n\033e", unclosed},
        {"\033G\r\n^OA^k\r\n" + sale, location},
        {"\033G\r\n^OA^k\r\n\033@\033e", location},
    };
    for (const auto& [bill, failure] : refused) {
        for (const bool px2100 : {true, false}) {
            EXPECT_EQ(test::failureOf([&] { std::ignore = BufferBillLoader(bill).readReceipts(px2100); }),
                      (test::Coded{-553, failure}))
                << bill;
        }
    }
}

TEST(JobSequence, TellsHowACommandIsAnswered)
{
    // The flags are independent: ESC XD has a raw reply without counting as a reply command. A
    // length of 0 goes with the codes for which no fixed reply length is expected.
    struct Case {
        const char* code;
        bool reply, raw, etx;
        int length;
    };
    const Case cases[] = {
        {"\033!I", true, false, false, 0},    {"\033Q", true, false, false, 0},  {"\033C", true, true, false, 0},
        {"\033+", true, true, false, 0},      {"\033XD", false, true, false, 0}, {"\033XA", false, false, false, 0},
        {"\033g", false, false, true, 0},     {"\033I", false, false, true, 0},  {"\033i", false, false, false, 8},
        {"\033\022", false, false, false, 5},
    };
    for (const Case& c : cases) {
        const JobSequence s = classifyJobSequence(c.code);
        EXPECT_TRUE(s.isCommand()) << c.code;
        EXPECT_EQ(std::tuple(s.isReplyCommand(), s.isRawReplyCommand(), s.hasEtxReply(), s.replyLength()),
                  std::tuple(c.reply, c.raw, c.etx, c.length))
            << c.code;
    }
    // This differs from kind(), which reports Command for a job led by ESC o; the two questions
    // are not interchangeable.
    EXPECT_FALSE(classifyJobSequence("\033o").isCommand());
    // ESC XS and ESC XD share their first two bytes, so a match has to take in the third one.
    EXPECT_FALSE(sequenceMatches(classifyJobSequence("\033XS"), kEscXD));
}

TEST(Receipt, WritesTheVatMarkAndThenTheNumberInEitherOrder)
{
    // Both insertions go directly behind the leading sequence, here ESC v and not the ESC a1
    // before it. The number has to find an existing mark and go after it.
    Receipt markFirst = read("\033a1\033vX\033e");
    markFirst.setVatPayer(true);
    markFirst.setBillNumber("123");
    EXPECT_EQ(markFirst.text, "\033a1\033v^P123X\033e");

    // Here the number is written first, so the mark must be put in front of it: "123" becomes
    // "^N123". The leading ESC b turns into ESC N, yet the kind stays Document.
    Receipt invalid = read("\033t1\033bX\033e");
    invalid.setBillNumber("123");
    invalid.markAsInvalidDocument();
    invalid.setVatPayer(false);
    EXPECT_EQ(invalid.text, "\033t1\033N^N123X\033e");
    EXPECT_EQ(invalid.kind(), JobKind::Document);

    // A location job has no place for either insertion, so its bytes stay as they are, but the
    // number can still be asked for.
    Receipt other = read("\033GX\033e");
    other.setVatPayer(true);
    other.setBillNumber("123");
    EXPECT_EQ(other.text, "\033GX\033e");
    EXPECT_EQ(other.billNumber(), "123");
}

TEST(Receipt, SetTotalRewritesTheAmountAndAddsTheRoundingLineOnce)
{
    const test::Sandbox sandbox;
    Receipt receipt = read("\033bA\r\n\033k  12,47 EUR\r\n\033e");
    receipt.receiptData = std::make_unique<EKasa::ReceiptData>();
    receipt.receiptData->setAddedRounding(-0.02);
    // The first call writes the rounding line above the total and replaces everything from behind
    // ESC k to the line end, spaces and " EUR" included. The second must find the new amount, 1,
    // and replace it with 12.45 without adding the line again.
    receipt.setTotal(1);
    receipt.setTotal(12.45);
    EXPECT_EQ(receipt.text, "\033bA\r\nZaokrúhlenie:                  -0.02 EUR\r\n\033k12.45\r\n\033e"_cp1250);
    EXPECT_EQ(receipt.receiptData->amount(false), 12.45);
}

TEST(Receipt, RemovesOnlyAClosedEmailBlock)
{
    // The closed block gives way to ^t. The second call meets only "^eopen", which has no ^k, and
    // must leave it alone, since its extent is unknown.
    Receipt receipt = read("\033b^DA^k^ea@b.sk^k^eopen");
    receipt.removeEmailBlock();
    receipt.removeEmailBlock();
    EXPECT_EQ(receipt.text, "\033b^DA^k^t^eopen");
}

TEST(Receipt, AnswersFromWhateverEkasaDataItHolds)
{
    Receipt receipt;
    receipt.setSendingCount(2);
    EXPECT_EQ(receipt.sendingCount(), 0);
    EXPECT_EQ(receipt.ekasaResponse().code(), -10001);
    EXPECT_EQ(receipt.okp(), "err");

    receipt.request = EKasa::Envelope::create(EKasa::MessageKind::ReceiptRequest);
    EKasa::findElement("PKP", receipt.request->body().body).text() = "signature";
    EXPECT_EQ(receipt.pkp(), "signature");

    // Replacing the request also takes the signature away, so pkp() falls back to "err". The count
    // now has somewhere to go, the location.
    receipt.request = EKasa::Envelope::create(EKasa::MessageKind::LocationRequest);
    receipt.location = std::make_unique<EKasa::Gps>(1, 2);
    receipt.setSendingCount(3);
    EXPECT_EQ(receipt.location->sendingCount(), 3);
    // No job text was read here, so the kind comes from the eKasa data and not from a leading
    // sequence.
    EXPECT_EQ(receipt.kind(), JobKind::Location);
    EXPECT_EQ(receipt.pkp(), "err");
}

}  // namespace
}  // namespace nolta::qm3100::dal
