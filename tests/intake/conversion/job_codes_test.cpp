#include <stdexcept>

#include "foundation/errors.h"
#include "intake/conversion/hex_escapes.h"
#include "intake/conversion/parser_fixture.h"

namespace nolta::test {
namespace {

using JobCodes = ParserTest;

TEST_F(JobCodes, AnItemsCodeGivesItsMarkAndItsSign)
{
    expectPapers({
        {"<ESC>1NNN -1.50\n", " 23%  1.50\n"},
        {"<ESC>1NON  1.50\n", "-23% -1.50\n"},
        {"<ESC>5BNN -1.50\n", "-19% -1.50\n"},
        {"<ESC>HCON -1.50\n", "  5%  1.50\n"},
        {"<ESC>HANR1,50 EUR\n", "- 7%-1,50 EUR\n"},
        {"<ESC>4ANR-1.50\n", "-20%-1.50\n"},
        {"<ESC>4ANR1.50-\n", "-20%1.50-\n"},
        {"<ESC>1 N  1\n", " 23% 1\n"},
        {"<ESC>3NNR 1\n", " OOD 1\n"},
        {"<ESC>3NNP 1\n", " PDP 1\nPrenesenie daňovej povinnosti\n"},
        {"<ESC>6ANK 1\n<ESC>3NNT 1\n<ESC>3NOU 1\n<ESC>6BOZ 1\n", "- CK-1\n  PT 1\n- UD-1\n ZPS 1\n"},
        {"<ESC>8ANN 1\n<ESC>8AON 1\n<ESC>3NNC 1\n<ESC>9ANN 1", "- VO-1\n  VO 1\n RND 1\n- UF-1\n"},
    });
}

TEST_F(JobCodes, ReferencesWaitForTheNextItemAndAreThenForgotten)
{
    expectPapers({
        {"^Rold^k^RO-1^k<ESC>4ANN 1\n<ESC>4ANN 2\n", "-23%-1\nUID:O-1\n-23%-2\n"},
        {"^RO-1^k<ESC>1NON 1\n", "-23%-1\nUID:O-1\n"},
        {"<ESC>b^RO-1^k^V7^k<ESC>1NNN 1\n<ESC>4DNN 1\n", " 23% 1\n-23%-1\n"},
        {"<ESC>b^S2SK20^k<ESC>1NNN 1\n^S120^k<ESC>1NNN 2\n", " 23% 1\nIČ DPH:SK20\n 23% 2\nDIČ:20\n"},
        {"<ESC>B^S120^k<ESC>0NNN 1\n", "  UF 1\n"},
    });
}

TEST_F(JobCodes, CaretCodes)
{
    expectPapers({
        {"^0^9^C.^L^F^E^^^s^Z^B^H^J^M^O^U", "<00><09><0D>.<0A><0C><ESC>^<ESC>M1[Z][B][H]"},
        {"~41B~4a~G1~~42~4", "AB~4a~G1~B~4"},
        {"^Dž#\a\x7F~41^k#~41\x7F", "ž~41#A\x7F"},
        {"^D^Rx^k#.^D^ex^k#.", "#.."},
        {"a^ex@y.sk\n^kb^n17^kc", "abc"},
        {"^Q-1-2^k ^Q1^M x^k", " 1 2 1 x"},
        {"^c3SK20^k\n^c1123^k.", "Odberateľ IČ DPH:SK20\n."},
        {"<ESC>V^c1123^k.", "."},
        {"^b7AB^k.", "<1D>kH<02>AB."},
        {"^t^P2026030514073300042^k", "Paragon: 2026.03.05. 14:07:33 00042\n"},
        {"^t^N2026030514073300042^N", "Paragon: 2026.03.05. 14:07:33 00042\n[N]"},
    });
}

TEST_F(JobCodes, WhatIsUnknownOrCutShortIsPrintedAsText)
{
    expectPapers({
        {"^X^ <ESC>!a^", "^X^ <ESC>!a^"},
        {"^c5^c", "^c5^c"},
        {"^S", "^S"},
        {"^ea^b7b^Qc^Rd^c1e", "a7bcde"},
        {"^P26030500042", "26030500042"},
        {"<ESC>1NN", "NN"},
        {"<ESC>k 1.50", "<ESC>k 1.50"},
        {"<ESC>P9 1.50\n<ESC>P1 2<ESC>P", " 1.50\n 2"},
        {"<ESC>n<ESC>e<ESC>", "<ESC>"},
    });
}

TEST_F(JobCodes, FaultsAreRefused)
{
    const auto refusal = [this](std::string_view job) -> std::string {
        try {
            return paper(job);
        } catch (const FmException& error) {
            return fmt::format("{} {}", error.code(), cp1250ToUtf8(error.what()));
        }
    };
    EXPECT_EQ(refusal("<ESC>6BNC 1\n"), "-114 Neznámy identifikátor typu položky [6BNC]");
    EXPECT_EQ(refusal("<ESC>1Nč  1\n"), "-114 Neznámy identifikátor typu položky [1NčN]");
    EXPECT_EQ(refusal("^S3x^k"), "-553 ^S neúplná sekvencia");
    EXPECT_THROW(refusal("^P26xx0500042\n"), std::invalid_argument);
}

/// Searching to the end for each of these codes would take hours.
TEST_F(JobCodes, AHugeJobOfUnterminatedCodesIsReadInOnePass)
{
    std::string job;
    for (int i = 0; i < 300'000; ++i)
        job += "^b^e\r\x1BP1";
    EXPECT_EQ(parser().convert(job, "", kIssueDate).text, std::string(300'000, '\r'));
}

TEST_F(JobCodes, TextPrintouts)
{
    const Case cases[] = {
        {"<ESC>n^BČau^N^t^Z^L^0^^<ESC>Ex<ESC>e", "[B]Čau[N][Z]<0A><00>^<ESC>Ex"},
        {"^D^k^X^", "^D^k^X^"},
        {"~4a~5EB~~41~G1~-1~4", "J^B~A~G1~-1~4"},
        {"^b2^k^b3123^k^b^k.", "<1D>kC<00>."},
        {"^bh100^k", "<1D>kh<03>100<1D>hd"},
        {"^bh^k^bw3^k^bH^k", "<1D>kh<00><1D>h<14><1D>kw<01>3<1D>w<03><1D>kH<00>"},
        {"^b7AB", "7AB"},
    };
    for (const auto& [job, expected] : cases)
        EXPECT_EQ(readable(parser().decodeCaretCodes(jobBytes(job))), expected) << job;
    EXPECT_EQ(parser().decodeCaretCodes("^bh999^k").back(), '\xFE');
}

TEST(ParseHexEscapes, MixesBytesWithConvertedText)
{
    const std::pair<std::string, std::string_view> cases[] = {
        {"0x0D,0x1d,0x56,0x42,0x00", "<0D><1D>VB<00>"},
        {"Ďakujeme,0x0Ažiaľ"_cp1250, "Ďakujeme,<0A>žiaľ"},
        {"0x1B 0x40,,", "<ESC> @,"},
        {"0xZZ,0x0x41", "0xZZ,0x0x41"},
        {"10xč"_cp1250, "10xč"},
        {"", ""},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(readable(qm3100::dal::parseHexEscapes(text)), bytes) << text;
}

}  // namespace
}  // namespace nolta::test
