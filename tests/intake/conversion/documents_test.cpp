/*
 * Converts whole print jobs into printer documents and compares the result as readable text. A
 * test sets the fixture's configuration and tenders, writes a job in which <ESC> and ^ sequences
 * mark the records, and passes it to convert or paper. The first returns the text with tender
 * amounts and leading commands, the second just the readable text. The later tests cover the eKasa
 * block, which is placed after the document and located by a four-byte prefix of two offsets.
 */
#include <gmock/gmock.h>

#include "intake/conversion/finishing.h"
#include "intake/conversion/parser_fixture.h"

namespace nolta::test {
namespace {

using qm3100::dal::TenderAmounts;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

using Documents = ParserTest;

// Leaves out the kind and number of the document, so that a test can put a payer's or a
// non-payer's before it. The discount is written as positive: 12.30 - 1.23 + 2.10 + 0.15 is 13.32,
// and a rounding of -0.02 gives the total of 13.30.
constexpr std::string_view kSale = R"(
^DKáva^k
^Q     2^k ^Mks^k x ^J   6.15^k     <ESC>1NNN   12.30 EUR
^DZľava^k ^Q1^k                 <ESC>4BNN    1.23 EUR
^DChlieb^k ^Q1^k                <ESC>GNNN    2.10 EUR
^DFľaša^k ^Q1^k                 <ESC>7NNN    0.15 EUR
<ESC>k13.30
<ESC>P2      5.00 EUR
<ESC>P1     20.00 EUR
Ďakujeme
<ESC>e)";

TEST_F(Documents, AVatPayersReceipt)
{
    configuration.header = "Potraviny Želka0x0D,0x0A"_cp1250;
    // Cash is tender 1 and bears the rounding. It prints as 13.30 - 5 = 8.30, not as the 20 handed
    // over.
    tenders = {.tenderAmounts = {{1, 20}, {2, 5}}, .otherTendersTotal = 5, .cashRounding = -0.02};

    const auto printout = convert(fmt::format("<ESC>b^P26030500042{}", kSale));

    // The number supplies the date: 260305 is 05.03.2026 and 00042 is the document's number of
    // that day. The 23% row is 12.30 - 1.23 = 11.07, or 9.00 and 2.07. Packaging and rounding have
    // a turnover but no base or VAT, so the bases add up to 11.00 while the turnover reaches
    // 13.30.
    EXPECT_EQ(readable(printout.text), R"(Potraviny Želka
<0D>Dokl:00042   Dátum:05.03.2026  Čas:14:07
<b>------------------------ 26030500042 ---
</b>
Káva
     2 ks x    6.15      23%   12.30 EUR
Zľava 1                 -23%   -1.23 EUR
Chlieb 1                  5%    2.10 EUR
Fľaša 1                   VO    0.15 EUR
<b>------------$?#@@eK?S?@@#?$-------------</b>
[B][H]Suma celkom:      13.30 EUR
[N]----------------------------------------
[DPH] [Základ]       [Daň]   [Obrat]
 23%      9.00        2.07     11.07 EUR
  5%      2.00        0.10      2.10 EUR
Vratné obaly predaj             0.15 EUR
Zaokrúhlenie                   -0.02 EUR
------------ Rekapitulácia -------------
         11.00        2.17     13.30 EUR
<b>------------$?#@@eK?S?@@#?$-------------</b>
-- ROZPIS PLATIDIEL --------------------
Hotovosť:                       8.30 EUR
Platobná karta:                 5.00 EUR
Ďakujeme
)");
    // The amounts handed back are the printed ones, so the cash differs from the 20 given as
    // input.
    EXPECT_EQ(printout.tenderAmounts, (TenderAmounts{{1, 8.30}, {2, 5}}));
}

TEST_F(Documents, ANonPayersReceiptShowsNoVat)
{
    tenders = {.tenderAmounts = {{1, 20}, {2, 5}}, .otherTendersTotal = 5, .cashRounding = -0.02};

    // ^N in place of ^P removes the rate column and the recapitulation. Signs, total and payments
    // stay as they were.
    EXPECT_EQ(paper(fmt::format("<ESC>b^N26030500042{}", kSale)), R"(<0D>Dokl:00042   Dátum:05.03.2026  Čas:14:07
<b>------------------------ 26030500042 ---
</b>
Káva
     2 ks x    6.15            12.30 EUR
Zľava 1                        -1.23 EUR
Chlieb 1                        2.10 EUR
Fľaša 1                         0.15 EUR
<b>------------$?#@@eK?S?@@#?$-------------</b>
[B][H]Suma celkom:      13.30 EUR
[N]<b>------------$?#@@eK?S?@@#?$-------------</b>
-- ROZPIS PLATIDIEL --------------------
Hotovosť:                       8.30 EUR
Platobná karta:                 5.00 EUR
Ďakujeme
)");
}

TEST_F(Documents, AWithdrawalIsNegativeAndADepositPositiveWhateverTheJobWrites)
{
    // The kind of document sets the sign: 50.00 in a withdrawal prints as -50.00, and -50.00 in a
    // deposit as 50.00.
    EXPECT_EQ(paper("<ESC>v^P26030500007<ESC>k50.00\n<ESC>P1   50.00 EUR\n<ESC>e"),
              R"(<0D>Dokl:00007   Dátum:05.03.2026  Čas:14:07
<b>------------------------ 26030500007 ---
               <b>V Ý B E R
</b>----------------------------------------
</b><b>------------$?#@@eK?S?@@#?$-------------</b>
[B][H]Suma celkom:     -50.00 EUR
[N]<b>------------$?#@@eK?S?@@#?$-------------</b>
Hotovosť:                     -50.00 EUR
)");

    const std::string deposit = paper("<ESC>V^N26030500008<ESC>k -50.00 EUR\n<ESC>P1-50.00\n<ESC>e");
    EXPECT_THAT(deposit, HasSubstr("<b>V K L A D\n"));
    EXPECT_THAT(deposit, HasSubstr("Suma celkom:      50.00 EUR\n"));
    EXPECT_THAT(deposit, EndsWith("Hotovosť:                      50.00 EUR\n"));
}

TEST_F(Documents, AnInvoicePaymentKeepsItsMarkForANonPayerAndIsPaidWithItsRounding)
{
    tenders.cashRounding = 0.01;
    // The job has no payment record. The cash line comes from the total, 99.99 + 0.01 = 100.00.
    const std::string text = paper("<ESC>B^N26030500009^IFA7^k <ESC>0NNN 99.99\n<ESC>k100.00\n<ESC>e");

    EXPECT_THAT(text, HasSubstr("\nÚhrada faktúry číslo:FA7   UF 99.99\n"));
    EXPECT_THAT(text, EndsWith("Hotovosť:                     100.00 EUR\n"));
}

TEST_F(Documents, TheRecapitulationHasARowForEveryGroupWithAnAmount)
{
    std::string job = "<ESC>b^P26030500001";
    // Items are listed in the reverse of the printed order, so the rows can't simply follow the
    // job. Amounts are written without signs; the code makes the 5ANR item negative. The two items
    // of 5 at the basic rate cancel out, so there is no 23% row. 0.09 at 20% holds 1.5 cents of
    // VAT, rounded to 0.02. The bottom line sums just the rows with a rate, 10.00 + 0.07 - 1.00 +
    // 1.00 = 10.07, while its turnover covers everything.
    for (const char* item :
         {"6ANC 0.01", "8ANN 0.30", "7NNN 0.45", "7NON 0.15", "3NNZ 6", "3NNU 5", "3NNT 4", "3NNK 3", "3NNP 2",
          "3NNN 1", "GNNR 1.07", "5ANR 1.10", "1NNR 0.09", "2NNN 11.90", "1NNN 5", "1NON 5"})
        job += fmt::format("<ESC>{}\n", item);
    tenders.cashRounding = 0.02;  // The job's own rounding counts instead.

    EXPECT_THAT(paper(job + "<ESC>k32.95\n<ESC>e"), HasSubstr(R"([Obrat]
 19%     10.00        1.90     11.90 EUR
 20%      0.07        0.02      0.09 EUR
 10%     -1.00       -0.10     -1.10 EUR
  7%      1.00        0.07      1.07 EUR
Oslobodené od DPH               1.00 EUR
Prenesená povinnosť             2.00 EUR
Cestovné kancelárie             3.00 EUR
Použitý tovar                   4.00 EUR
Umelecké diela                  5.00 EUR
Zberateľské predmety            6.00 EUR
Vratné obaly predaj             0.30 EUR
Vratné obaly výkup             -0.30 EUR
Zaokrúhlenie                   -0.01 EUR
------------ Rekapitulácia -------------
         10.07        1.89     32.95 EUR
)"));
}

TEST_F(Documents, ASumThatCancelsOutHasNoMinus)
{
    // In doubles, 0.30 - 0.10 - 0.20 is a tiny negative number, which would print as -0.00.
    EXPECT_THAT(paper("<ESC>b^P26030500001<ESC>1NNN 0.30\n<ESC>4BNN 0.10\n<ESC>4BNN 0.20\n<ESC>k0.00\n<ESC>e"),
                HasSubstr("\n          0.00        0.00      0.00 EUR\n"));
}

TEST_F(Documents, GoodsPaidByVouchersShowNoVatButKeepTextThatLooksLikeAMark)
{
    // The voucher covers all 5.00 of the goods, leaving 0.15 for the bottle, so rates and
    // recapitulation are omitted. The "23%" belongs to the item's own text and must survive. The
    // voucher's number moves to a line of its own after the item.
    const std::string text = paper(R"(<ESC>b^P26030500001
  VODA 23%<ESC>1NNN 5.00
Fľaša<ESC>7NNN 0.15
^V77^kPoukaz<ESC>4DNN 5.00
<ESC>k0.15
<ESC>e)");

    EXPECT_THAT(text, HasSubstr("\n  VODA 23%     5.00\nFľaša     0.15\nPoukaz    -5.00\nÚhrada poukazom č.77\n"));
    EXPECT_THAT(text, Not(HasSubstr("Rekapitulácia")));
}

TEST_F(Documents, TheRoundingTenderIsPrintedOnceWhoeverWorksOutItsAmount)
{
    // One case: the settings, the payment records in the job, the cash line expected on paper and
    // the amount expected back for tender 1.
    struct Payment {
        bool calcCash;
        double cashRounding;
        std::string_view records;
        std::string_view lines;
        double recorded;
    };
    // With calcCash the cash is worked out from the total, 12.02. Without it and without rounding,
    // a recorded payment prints as the job wrote it, "20", while the amount handed back is the 12
    // of the tenders. Given a rounding, or no payment record, the 12.00 of the tenders is printed.
    // A payment of 0.00 has no line.
    const Payment payments[] = {
        {true, 0, "<ESC>P1 20\n", "Hotovosť:                      12.02 EUR\n", 12.02},
        {false, 0, "<ESC>P1 20\n<ESC>P2 0.00\n", "Hotovosť:                         20 EUR\n", 12},
        {false, -0.02, "<ESC>P1 20\n", "Hotovosť:                      12.00 EUR\n", 12},
        {false, 0, "", "Hotovosť:                      12.00 EUR\n", 12},
    };
    for (const auto& [calcCash, cashRounding, records, lines, recorded] : payments) {
        configuration.calcCash = calcCash;
        tenders = {.tenderAmounts = {{1, 12}}, .cashRounding = cashRounding};
        const auto printout = convert(fmt::format("<ESC>b<ESC>1NNN 12.02\n<ESC>k12.02\n{}<ESC>e", records));

        // The pattern begins at the heading and runs to the end of the text, so a second cash line
        // would fail.
        EXPECT_THAT(readable(printout.text), EndsWith(fmt::format("PLATIDIEL {:-<20}\n{}", "", lines)));
        EXPECT_EQ(printout.tenderAmounts.at(1), recorded);
    }
}

TEST_F(Documents, AnotherTenderCanBeTheRoundingOneAndHasNoLineWhenNothingIsLeftForIt)
{
    // The index counts from 0, so 2 means tender 3. Tender 1 already covers the total, which
    // leaves 0 instead of the recorded 1 and no printed line.
    configuration.roundTendreIdx = 2;
    tenders = {.tenderAmounts = {{1, 123456.78}, {3, 1}}, .otherTendersTotal = 123456.78};
    const auto printout = convert("<ESC>b<ESC>1NNN 123456.78\n<ESC>k123456.78\n<ESC>P1 123456.78\n<ESC>P3 1\n<ESC>e");

    EXPECT_THAT(readable(printout.text), EndsWith("----\nHotovosť:                  123456.78 EUR\n"));
    EXPECT_EQ(printout.tenderAmounts, (TenderAmounts{{1, 123456.78}, {3, 0}}));
}

TEST_F(Documents, TheLayoutFollowsTheConfiguration)
{
    // The total has a width of its own because it prints in larger type: its line fills 20
    // characters while the others fill 32.
    configuration.outWidth = 32;
    configuration.sumOutWidth = 20;
    configuration.sumStr = "Súčet:"_cp1250;
    configuration.printer.test = true;

    EXPECT_THAT(paper("<ESC>B^P26030500001<ESC>0NNN 1\n<ESC>k1.00\n<ESC>e"),
                EndsWith(R"(>---------------- 26030500001 ---
  UF 1
--------$?#@@eK?S?@@#?$---------
[B][H]Súčet:      1.00 EUR
[N]--------$?#@@eK?S?@@#?$---------
-- ROZPIS PLATIDIEL ------------
Hotovosť:               1.00 EUR
)"));
}

TEST_F(Documents, WithoutLabelsAPaymentIsCash)
{
    // A parser without configuration has no name for tender 2, so the payment appears as cash,
    // with its amount as written.
    const qm3100::dal::Px2100ReceiptParser unconfigured;
    EXPECT_EQ(readable(unconfigured.convert(jobBytes("<ESC>P2 1\n"), "", kIssueDate).text),
              "Hotovosť                           1 EUR\n");
}

TEST_F(Documents, TheEkasaBlockIsFollowedByTheFooterAndLocatedByThePrefix)
{
    configuration.footer = "0x1D,0x56";
    const std::string document(300, 'x');

    // The prefix holds the start and end of the block as 16-bit numbers, high byte first, not
    // counting the prefix itself: 0x012C is 300 and 0x0137 is 311, as the block has eleven
    // characters. The footer bytes and forty zeros follow the block.
    EXPECT_EQ(convert(document, "UID: 123456").text,
              "\x01\x2C\x01\x37" + document + "UID: 123456\x1DV" + std::string(40, '\0'));
    // One character fewer and the block is ignored: the document comes back unchanged, without
    // prefix, footer or zeros.
    EXPECT_EQ(convert(document, "UID: 12345").text, document);
}

TEST_F(Documents, TheEkasaBlockIsFoundAgainEvenWhenItsOffsetsHaveWrappedAround)
{
    // Offsets wrap at 65,536. At 65,500 just the end wraps, to 64; at 70,000 both do; 140,000
    // passes the limit twice and is stored as 8,928. The split must still return the real length.
    for (const std::size_t size : {300, 65'500, 70'000, 140'000}) {
        const std::string printout = qm3100::dal::finishDocument(std::string(size, 'x'), std::string(100, 'e'), "cut");
        const auto [head, tail] = qm3100::dal::splitAtEkasaBlock(printout);
        EXPECT_EQ(head.size(), size);
        EXPECT_TRUE(tail == "cut" + std::string(40, '\0')) << size;
    }
    // Text shorter than the prefix can't be split and gives an empty head.
    EXPECT_EQ(qm3100::dal::splitAtEkasaBlock("ab").head, "");
}

TEST_F(Documents, PrinterCommandsBeforeTheKindRecordGoAheadOfTheWholeDocument)
{
    configuration.header = "Obchod0x0D,0x0A";
    configuration.footer.clear();
    const std::string rest = "^P26122900002\n^DTovar^k <ESC>1NNN 1.00\n<ESC>k1.00\n<ESC>e";
    // What the job writes, and the bytes that go to the printer for it.
    const std::pair<std::string_view, std::string_view> leadingCommands[] = {
        {"<ESC>@", "\033@"},
        {"<ESC>@\n", "\033@\r\n"},
        {"<ESC>a1<ESC>!~08", "\033a1\033!\b"},
        {"<ESC>^E@", "\033\033@"},
    };

    const std::string receipt = "<ESC>b" + rest;
    for (const auto& [leading, bytes] : leadingCommands) {
        const auto printout = convert(std::string(leading) + receipt, "OKP: 123456\r\n");
        EXPECT_EQ(printout.leadingCommands, bytes);
        // The first four bytes are the prefix, which isn't readable text.
        EXPECT_THAT(readable(printout.text.substr(4)),
                    StartsWith("Obchod\n<0D>Dokl:00002   Dátum:29.12.2026  Čas:14:07\n"
                               "<b>------------------------ 26122900002 ---\n</b>\nTovar"))
            << leading;
        // The whole text is compared, prefix included, so leading commands must not shift the
        // offsets of the block.
        EXPECT_EQ(printout.text, convert(receipt, "OKP: 123456\r\n").text) << leading;
    }

    configuration.printer.test = true;  // The model turns the receipt into a void document.
    const std::string notice = "<ESC>M0      N E P L A T N Ý   D O K L A D\n";
    const std::string voidDocument = "<ESC>N" + rest;
    for (const auto& [leading, bytes] : leadingCommands) {
        const auto printout = convert(std::string(leading) + voidDocument, "OKP: 123456\r\n");
        EXPECT_EQ(printout.leadingCommands, bytes);
        EXPECT_THAT(readable(printout.text.substr(4)),
                    StartsWith("Obchod\n<0D>Dokl:00002   Dátum:29.12.2026  Čas:14:07<0D>\n" + notice +
                               "------------------------ 26122900002 ---\n<0D>\n" + notice + "Tovar"))
            << leading;
        EXPECT_EQ(printout.text, convert(voidDocument, "OKP: 123456\r\n").text) << leading;
    }
}

TEST_F(Documents, AVoidDocumentSaysSoAfterEverySecondLine)
{
    configuration.footer.clear();
    // The 45 characters wrap into lines of 40 and 5, and the notice counts wrapped lines: it comes
    // after "two" and again after the short rest. The tab, the bold mark and the ^c sequence leave
    // no trace on paper.
    const std::string printout =
        convert("<ESC>N<ESC>b^Bone\n\ttwo\n" + std::string(45, 'x') + "\n^c1123^k", "OKP: 123456\r\n").text;

    const std::string notice = "<ESC>M0      N E P L A T N Ý   D O K L A D\n";
    EXPECT_THAT(readable(printout.substr(4)), StartsWith("one\ntwo<0D>\n" + notice + std::string(40, 'x') +
                                                         "\nxxxxx<0D>\n" + notice + "OKP: 123456\n<00>"));
    // 11 + 40 + 42 + 8 + 40 bytes come before the block, and 13 + 40 from there on.
    EXPECT_THAT(printout.substr(0, 4), testing::ElementsAre(0, static_cast<char>(141), 0, static_cast<char>(194)));
}

}  // namespace
}  // namespace nolta::test
