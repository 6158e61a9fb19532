/*
 * Compares the printed texts of receipts and the head of the report on unsent messages, character
 * by character. The report takes its date from the fake clock and its SWID from the fixture's CHDU
 * settings. Receipt bodies are converted to UTF-8 with '|' for line ends, and their VAT lines are
 * checked with the clock set before the change-over.
 */
#include "ekasa/model/printed_texts.h"

#include "ekasa/model/fixtures.h"
#include "ekasa/model/software_id.h"

namespace nolta::EKasa {
namespace {

using namespace test;
using namespace std::chrono;
using PrintedTexts = EKasaModelTest;
using enum ReceiptType;

/// The body in UTF-8, with '|' for each line end.
std::string bodyOf(const ReceiptData& receipt)
{
    return replaceAll(cp1250ToUtf8(receiptBodyText(receipt)), "\r\n", "|");
}

TEST_F(PrintedTexts, TheReportsHeadNamesTheRegisterAndTheMoment)
{
    goToLastSecondBeforeChangeOver();
    const std::string rule = std::string(40, '-') + "\r\n";
    // Accented letters are given here as raw bytes, without cp1250ToUtf8. The literal is split
    // after \xAC because a hex escape runs on through hex digits and would swallow the 'a' of
    // "as".
    EXPECT_EQ(unsentMessagesText("88820201234560001", {}), rule + "      NEODOSLAN\x90 DATOV\x90 SPR\xB5VY\r\n" + rule +
                                                               "KP: 88820201234560001\r\nSWID:\r\n" + softwareId() +
                                                               "\r\nD\xA0tum: 31.12.2024  \xAC"
                                                               "as: 23:59:59\r\nFILTER: \r\n" +
                                                               rule);
}

TEST_F(PrintedTexts, TheReportsHeadShowsTheLimitsInForce)
{
    ChduDocumentFilter filter;
    // The filter is captured by reference, so each call shows the limits set up to then.
    const auto filterLine = [&] {
        const std::string text = unsentMessagesText("1", filter);
        const auto start = text.find("FILTER");
        return text.substr(start, text.find('\r', start) - start);
    };
    filter.setTimes(8h, 18h + 30min);
    // Hours and minutes are not padded, so 8h prints as 8:0. The blank at the end stays even
    // without numbers to follow it.
    EXPECT_EQ(filterLine(), "FILTER: 8:0 - 18:30 ");
    filter.setDates(local_days{2024y / July / 1}, local_days{2024y / July / 2});
    filter.setNumbers(1, 25);
    EXPECT_EQ(filterLine(), "FILTER: 2024.7.1 8:0 - 2024.7.2 18:30 00001 - 00025");
}

TEST_F(PrintedTexts, EachTypeHasItsOwnLayout)
{
    const std::string item = "Tovar                ;  1.000; 5;  -3.20|";
    const std::pair<ReceiptType, std::string> cases[] = {
        {Receipt, "00042|C|" + item + "-50.00|O-1|"},
        {Invoice, "00042|C|F1|-50.00|"},
        {Invalid, "00042|NEPLATNÝ DOKLAD|C|" + item + "-50.00|O-1|"},
        {Withdrawal, "00042|C|VÝBER|-50.00|"},
        {Deposit, "00042|C|VKLAD|-50.00|"},
        {ParagonReceipt, "00042|" + item + "-50.00|O-1|00007|I|C|"},
        {ParagonInvoice, "00042|" + item + "-50.00|F1|O-1|00007|I|C|"},
        {None, ""},
    };
    // The amount is printed as set: -50.00 even for a deposit, and regardless of the item's -3.20.
    ReceiptData receipt = receiptOf({}).setInvoiceNumber("F1").setParagonNumber(7).setAmount(-50);
    // appendItem is needed here, as addItem refuses a sale item once an invoice number is set. In
    // the loop, storeReceiptType keeps the type as given, where setReceiptType could turn it into
    // a paragon type.
    receipt.appendItem(itemOf({"HANN", -3.2}));
    for (const auto& [type, body] : cases)
        EXPECT_EQ(bodyOf(receipt.storeReceiptType(type)), body);
}

TEST_F(PrintedTexts, VatLinesFollowTheItemsBeforeTheChangeOver)
{
    goToLastSecondBeforeChangeOver();
    pugi::xml_document stored;
    stored.load_string(R"(<ReceiptData base="2.00" vat="0.38" free="12345.00"/>)");
    const pugi::xml_node data = stored.first_child();
    ReceiptData receipt = receiptOf({}).setAmount(12347.38);
    // These amounts become the lines "base;rate;vat" after the items, as in 2.00;19;0.38. The
    // basic level has neither an item nor an amount, and gets no line.
    receipt.readTaxBaseReduced(data.attribute("base")).readReducedVatAmount(data.attribute("vat"));
    receipt.readTaxFreeAmount(data.attribute("free"));
    receipt.addItem(itemOf({"2NNN", 2.38}).setName("Žemľa"));
    receipt.addItem(itemOf({"3NNN", 12345}).setName("Poštová známka s prítlačou"));
    EXPECT_EQ(bodyOf(receipt),
              "00042|C|"
              "Žemľa                ;  1.000;19;   2.38|"
              "Poštová známka s prítlačou;  1.000; 0;12345.00|"
              "2.00;19;0.38|12345.00;0;0.00|12347.38|");
}

}  // namespace
}  // namespace nolta::EKasa
