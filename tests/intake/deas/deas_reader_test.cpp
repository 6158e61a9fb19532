#include "intake/deas/deas_reader.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "foundation/text.h"
#include "support/sandbox.h"

namespace nolta::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;

// The columns that do not count are filled with '8', which spoils any field that is read out of place.

std::string header(std::string_view type, std::string_view series = "F A", std::string_view number = "00012345")
{
    return fmt::format("01{:8<246}{:<6}{:>8}{:>4}{:8<30}\r\n", "", series, number, type, "");
}

struct Item {
    std::string_view name = "Káva";
    std::string_view vatRate = "23";
    std::string_view quantity = "1";
    std::string_view unitPrice = "10";
    std::string_view amount = "10";
    std::string_view discount = "";
    std::string_view singleUnitMark = "0";
};

std::string line(const Item& item)
{
    return utf8ToCp1250(fmt::format("02{:8<17}{:<40}88888{:>7}{:>10}{:>13}{:>15}{:8<14}{:>13}{:8<13}{:<13}\r\n", "",
                                    item.name, item.vatRate, item.quantity, item.unitPrice, item.amount, "",
                                    item.discount, "", item.singleUnitMark));
}

std::string shortRecord(std::string_view start, std::string_view amount)
{
    return fmt::format("{:8<94}{:>15}{:8<55}\r\n", start, amount, "");
}

std::string cutTo(std::size_t columns, const std::string& record)
{
    return record.substr(0, columns) + "\r\n";
}

class DeasReader : public testing::Test {
protected:
    DeasReader() { sandbox_.config().vatRates = {23, 19, 0, 5, 20, 10, 7}; }

    /// The job in UTF-8, with "\n" for CR LF and "<ESC>" for ESC; or the text of the error.
    static std::string job(std::string_view bill)
    {
        try {
            return cp1250ToUtf8(replaceAll(replaceAll(qm3100::dal::readDeasBill(bill), "\r\n", "\n"), "\x1B", "<ESC>"));
        } catch (const Deas::Error& error) {
            return error.what();
        }
    }

private:
    Sandbox sandbox_;
};

TEST_F(DeasReader, AReceiptListsItsItemsAndDiscounts)
{
    const std::string bill = header("2") + line({.quantity = "1,000", .unitPrice = "19.99", .amount = "19.99"}) +
                             shortRecord("02H", "999") + line({"Čaj", "19", "4", "0.75", "3,00", "2.00", "2.5"}) +
                             "\x1A";

    EXPECT_EQ(job(bill),
              "<ESC>b^t\n"
              "Názov            Suma   hlad.   Suma \n"
              "Množstvo    JC  bez DPH  DPH    s DPH\n"
              "----------------------------------------\n"
              "^DKáva                                    ^k\n"
              "^Q  1.00^k^M x^k^J  19.99^k<ESC>1NNN   19.99 EUR\n"
              "^DČaj                                     ^k\n"
              "^Q  1.00^k^M x^k^J   3.00^k<ESC>2NNN    3.00 EUR\n"
              "^DZľava  67%^k ^Q1^M x^k            <ESC>5BNN   -2.00 EUR\n"
              "<ESC>k     20.99 EUR\n"
              "<ESC>P1       20.99 EUR\n"
              "<ESC>e");
}

TEST_F(DeasReader, EveryRateHasItsOwnCodes)
{
    const std::array<std::string_view, 3> rates[] = {
        {"23", "1NNN", "4BNN"}, {"19.00", "2NNN", "5BNN"}, {"0", "3NNN", "6BNN"}, {"5", "GNNN", "HBNN"},
        {"20", "1NNR", "4BNR"}, {"10", "2NNR", "5BNR"},    {"7", "GNNR", "HBNR"},
    };
    for (const auto& [rate, sale, discount] : rates) {
        EXPECT_THAT(job(header("3") + line({.vatRate = rate, .discount = "1"})),
                    HasSubstr(fmt::format("<ESC>{}   10.00 EUR\n^DZľava  10%^k ^Q1^M x^k{:12}<ESC>{}   -1.00 EUR\n",
                                          sale, "", discount)));
    }
}

TEST_F(DeasReader, ADiscountOnNothingIsZeroPercent)
{
    EXPECT_THAT(job(header("2") + line({.amount = "0", .discount = "1"})), HasSubstr("^DZľava   0%^k"));
}

TEST_F(DeasReader, OtherDocumentTypesAreInvoicePayments)
{
    EXPECT_EQ(job(header("4") + line({}) + line({})),
              "<ESC>B^t\n"
              "Dobropis k faktúre \n"
              "Číslo ^IFA12345^k      <ESC>9ANN    -20.00 EUR\n"
              "<ESC>k    -20.00 EUR\n"
              "<ESC>P1      -20.00 EUR\n"
              "<ESC>e");

    const std::string amounts = shortRecord("02H", "1") + shortRecord("03", "150");
    const std::string ending = "<ESC>k    150.00 EUR\n<ESC>P1      150.00 EUR\n<ESC>e";
    EXPECT_EQ(job(header("7") + amounts), "<ESC>B^t\n" + ending);

    for (const auto& [type, kind] : {std::pair{"5", ""}, {"15", ""}, {"11", "zálohovej "}, {"16", "proforma "}}) {
        EXPECT_EQ(job(header(type, "ABCDEF", "12345678") + amounts),
                  fmt::format("<ESC>B^t\nHotovostná platba {}faktúry\nDobropis k faktúre \n"
                              "Čislo ^IABCDEF12345678^k<ESC>0NNN    150.00 EUR\n{}",
                              kind, ending));
    }
}

TEST_F(DeasReader, ALineThatEndsInItsLastFieldLeavesTheNextOneWhole)
{
    const std::string item = line({.quantity = "2", .unitPrice = "5"});
    const std::string whole = job(header("2") + item + item + item);
    ASSERT_THAT(whole, EndsWith("30.00 EUR\n<ESC>e"));

    EXPECT_EQ(job(cutTo(295, header("2")) + cutTo(149, item) + cutTo(109, shortRecord("03", "1")) +
                  item.substr(0, 162) + "99\n" + item.substr(0, 150)),
              whole);
}

TEST_F(DeasReader, FaultyBillsAreRefused)
{
    const std::pair<std::string, std::string_view> cases[] = {
        {"0", "Received DEAS data length is too small"},
        {"04", "04 is not valid DEAS type"},
        {header("2") + "\r\n" + line({}), "\r\n is not valid DEAS type"},
        {cutTo(294, header("2")) + line({}), "Invalid DEAS Data received"},
        {header("2") + cutTo(148, line({})) + line({}), "Invalid DEAS Data received"},
        {header("5") + cutTo(108, shortRecord("03", "1")), "Invalid DEAS Data received"},
        {header("2") + line({.vatRate = "15"}), "Invalid DEAS Data received: Invalid DEAS VAT value"},
        {header("2") + line({.vatRate = ""}), "Invalid DEAS Data received: the VAT rate is not a number"},
        {line({}), "Invalid DEAS Data received: the document type is not a number"},
        {header("5", "FA", "x"), "Invalid DEAS Data received: the document number is not a number"},
        {header("2") + line({.amount = "999999999999999"}), "Invalid DEAS Data received: an amount is out of range"},
    };
    for (const auto& [bill, error] : cases)
        EXPECT_EQ(job(bill), error);
}

}  // namespace
}  // namespace nolta::test
