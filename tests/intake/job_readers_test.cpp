/*
 * Feeds short job texts to the intake readers and compares what comes out: numbers, receipts,
 * items and locations, or the error code and message of a refusal. Most texts pass through job(),
 * which gives them the ESC bytes, line ends and code page of a job. read() then runs the whole
 * loader with its PX2100 switch on, and dataOf() copies the receipt data out of the result. Other
 * tests hand a fragment straight to the item parser or the attributes loader. A fake clock fixes
 * the creation time that the receipt test expects.
 */
#include <gtest/gtest.h>

#include "foundation/text.h"
#include "intake/bill_loader.h"
#include "intake/readers/arguments.h"
#include "intake/readers/esc_attributes_loader.h"
#include "intake/readers/esc_item_parser.h"
#include "intake/readers/esc_location.h"
#include "support/fake_clock.h"
#include "support/recorders.h"
#include "support/sandbox.h"

namespace nolta::EKasa {
namespace {

/// Jobs are written here in UTF-8, with '$' for ESC and '|' for a line end.
std::string job(std::string_view text)
{
    // The replacements are blind, so a test text cannot hold a literal '$' or '|'.
    return utf8ToCp1250(replaceAll(replaceAll(text, "$", "\033"), "|", "\r\n"));
}

class JobReaders : public testing::Test {
protected:
    static auto read(std::string_view text) { return qm3100::dal::BufferBillLoader(job(text)).readReceipts(true); }
    // Dereferences receiptData unchecked, so it suits only jobs that yield a document; "$d$e"
    // leaves the pointer null and goes through read(). The data is returned by value because the
    // object that read() returns dies with this statement.
    static ReceiptData dataOf(std::string_view text) { return *read(text)->receiptData; }

    test::Sandbox sandbox_;
    test::FakeClock clock_{"2025-03-14T09:26:53"};
};

TEST_F(JobReaders, NumberEndsAtItsFirstForeignByteAndEatsIt)
{
    // Bytes before the first digit are skipped, a point among them, so ".5" gives 5. A minus
    // counts only directly before the digits: "--5" is -5, but "- 7" is 7. Comma and point both
    // serve as the decimal mark, and a second one ends the number, which leaves "5" of "1.234,5".
    // A minus after digits does not stop the reading: "12-3x" is consumed through its x, yet gives
    // 12.
    const std::tuple<std::string_view, double, std::string_view> cases[] = {
        {"  12,50 EUR", 12.5, "EUR"},
        {"1.234,5", 1.234, "5"},
        {"x--5^k", -5, "k"},
        {"- 7", 7, ""},
        {"12-3x", 12, ""},
        {".5", 5, ""},
    };
    for (const auto& [text, value, rest] : cases) {
        JobStream stream(text);
        EXPECT_EQ(readJobNumber(stream), value) << text;
        EXPECT_EQ(stream.rest(), rest) << text;
    }
}

TEST_F(JobReaders, TextLosesControlBytesAndStopsBeforeItsTerminator)
{
    // The literal is split so that the 1 does not become part of the hex escape \x7F. Besides the
    // control bytes, the '#' is expected to vanish too. The input is in code page 1250, while the
    // text read from it compares equal to UTF-8.
    const std::string text =
        job("Čaj\t #\x7F"
            "1^k next^k");
    JobStream stream(text);
    EXPECT_EQ(readJobText(stream), "Čaj 1");
    EXPECT_EQ(stream.rest(), "^k next^k");
    // The stream still stands at "^k", so a second read yields nothing until the caller has
    // consumed the terminator.
    EXPECT_EQ(readJobText(stream), "");
}

TEST_F(JobReaders, ReadsAWholeReceipt)
{
    // The texts probe several rules at once. A repeated ^e or ^M replaces the earlier value.
    // "Taška" has a price line but no ^D name, and makes no item. Within $F up to the \003 byte,
    // ^D, $e and $k are raw data and have no effect on the receipt.
    const ReceiptData data = dataOf(
        "$b^t|^c3SK2020^k^eold^k^ea@b.sk^k^nT-17^k|"
        "^DRohlík^k|^Q2^k^Mx^k^M ks^k^J0.10^k^S2SK1234567890^k$1NNN    0.20 EUR|"
        "Taška $1NNN 0.05|"
        "$F^Draw$e$k\003"
        "^DZľava 10%^k ^Q-1^M x^k$4BNN 0.02 EUR|"
        "$k 0,18 EUR|$P1 0.10|$P1 0.05|$P8 0.03|$P9 5|$e");

    EXPECT_EQ(data.receiptType(), ReceiptType::Receipt);
    EXPECT_EQ(data.amount(false), 0.18);
    // Repeated $P1 amounts add up, $P8 lands in the eighth place, and the 5 of $P9 is not taken.
    // The sum is spelled out because the doubles are compared exactly, and 0.10 + 0.05 is not the
    // same double as 0.15.
    EXPECT_EQ(data.payments(), (ReceiptData::Payments{0.10 + 0.05, 0, 0, 0, 0, 0, 0, 0.03, 0}));
    EXPECT_EQ(std::tuple(data.customerIdType(), data.customerId()), std::tuple(CustomerIdType::IcDph, "SK2020"));
    EXPECT_EQ(std::tuple(data.email(), data.extraText()), std::tuple("a@b.sk", "T-17"));
    EXPECT_EQ(data.createDate(), "2025-03-14T09:26:53+01:00");
    EXPECT_EQ(data.issueDate(), data.createDate());

    ASSERT_EQ(data.items().size(), 2U);
    const ReceiptItem& roll = data.items()[0];
    EXPECT_TRUE(roll.isComplete());
    EXPECT_EQ(std::tuple(roll.name(), roll.quantity(), roll.unitPrice(), roll.mText(), roll.price(), roll.vatCode()),
              std::tuple("Rohlík", 2.0, 0.10, " ks", 0.20, "1NNN"));
    EXPECT_EQ(std::tuple(roll.sellerIdType(), roll.sellerId()), std::tuple(SellerIdType::IcDph, "SK1234567890"));
    const ReceiptItem& discount = data.items()[1];
    // Reading -1 from "^Q-1^M x^k" eats the '^' that ends the number, so "M x" is no longer a
    // sequence and mText stays empty. The quantity comes out as 1, and the minus sits on the price
    // instead.
    EXPECT_EQ(std::tuple(discount.quantity(), discount.mText(), discount.price()), std::tuple(1.0, "", -0.02));
}

TEST_F(JobReaders, ReadsEachKindOfDocument)
{
    const std::tuple<std::string_view, ReceiptType, double, double> cases[] = {
        {"$v$k20|$e", ReceiptType::Withdrawal, -20, 0},
        {"$t$v$k20|$e", ReceiptType::Withdrawal, -20, 0},
        {"$V$k-20|$e|", ReceiptType::Deposit, 20, 0},
        {"$@$B^IF1^k$0NNN 20|$k20|$e", ReceiptType::Invoice, 20, 20},
        {"$B$9ANN -20|^IF1^k$k-20|$e", ReceiptType::Invoice, -20, -20},
        {"$B^P2024022908150000012^k$B^IF1^k$0NNN 20|$k20|$e", ReceiptType::ParagonInvoice, 20, 20},
        {"$p0$b^DA^k^Q1 $1NNN 20|$k20|$e", ReceiptType::Receipt, 20, 0},
    };
    for (const auto& [text, type, amount, invoiceAmount] : cases) {
        const ReceiptData data = dataOf(text);
        EXPECT_EQ(std::tuple(data.receiptType(), data.amount(false), data.invoiceAmount()),
                  std::tuple(type, amount, invoiceAmount))
            << text;
    }

    // The ^P value is fourteen digits of date and time followed by five of number: 20240715081509
    // and 00012 give the issue date and 12. The offset is that of July, +02:00, not that of the
    // clock's March day. The total may stand before the items.
    const ReceiptData paragon = dataOf("$b^t^P2024071508150900012^k$k1|^DA^k^Q1 $1NNN 1$e|");
    EXPECT_EQ(std::tuple(paragon.receiptType(), paragon.paragonNumber(), paragon.issueDate()),
              std::tuple(ReceiptType::ParagonReceipt, 12U, "2024-07-15T08:15:09+02:00"));
    EXPECT_EQ(read("$d$e")->receiptData, nullptr);
}

TEST_F(JobReaders, ItemTakesTypeLevelAndSignFromItsCode)
{
    // The level follows from the whole code, not from its letters alone: 8ANN gives 2 and HANN
    // gives 3. The sign rule depends on the type as well: a returned item is negative whether 5 or
    // -5 is written, while a correction turns -5 into 5.
    const std::tuple<std::string_view, ItemType, int, double> cases[] = {
        {"$1 NN                 5", ItemType::Positive, 0, 5},
        {"$2NOR 5", ItemType::Correction, 5, -5},
        {"$HANN 5", ItemType::Returned, 3, -5},
        {"$4ANR -5", ItemType::Returned, 4, -5},
        {"$5AON -5", ItemType::Correction, 1, 5},
        {"$8ANN 5", ItemType::Packaging, 2, -5},
        {"^V77^k$HDNR 5", ItemType::Voucher, 6, -5},
        {"$a$6ANC 0.02", ItemType::Rounding, 2, -0.02},
    };
    for (const auto& [text, type, level, price] : cases) {
        const ReceiptItem item = EscItemParser(job(text)).item();
        EXPECT_EQ(std::tuple(item.type(), static_cast<int>(item.vatRateCode()), item.price()),
                  std::tuple(type, level, price))
            << text;
    }
    // The sign reaches the unit price even when the price itself is zero.
    EXPECT_EQ(EscItemParser(job("^J2.50^k$4ANN 0")).item().unitPrice(), -2.5);
    EXPECT_EQ(EscItemParser(job("$3NNT 5")).item().specialRegulation(), SpecialRegulation::UsedGoods);
    // A code cut short by the end of the text leaves the type at None instead of raising an error.
    EXPECT_EQ(EscItemParser(job("^DA^k$1NN")).item().type(), ItemType::None);
}

TEST_F(JobReaders, AddsARoundingItemEvenToAnInvoiceThatHasOne)
{
    ReceiptData data = dataOf("$B^IF1^k$0NNN 20|^DR^k^Q1 $3NNC 0.01|$k20|$e");
    // Only the first item of the text is added; the ^D behind its price line is left unread.
    addItemFromJobText(data, job("^DR^k^Q1 $6ANC 0.02|^Dnot read^k"));
    ASSERT_EQ(data.items().size(), 2U);
    EXPECT_EQ(data.items().back().price(), -0.02);
    EXPECT_TRUE(data.items().back().isComplete());
}

TEST_F(JobReaders, RefusesFaultyJobs)
{
    const std::string_view forbidden = "Nepovolená sekvencia v doklade";
    const std::string_view noTotal =
        "Bloček neobsahuje sekvenciu s celkovou sumou, riadiacu sekvenciu, ukoncenie riadku musi byt <CRLF>";
    // Expected both when an invoice has neither price line and when it has both: exactly one of
    // $0NNN and $9ANN must occur.
    const std::string_view noInvoiceLine = "Chýbajúce riadiace sekvencie <ESC>0NNN, <ESC>9ANN ";
    const std::string_view badParagon = "chyba v čísle paragonu";
    const std::string_view oneKind = "Doklad môže byť iba jedného druhu.";
    const std::string_view beyondTheEnd =
        "Za koncom úlohy <ESC>e smú nasledovať iba medzery, konce riadkov, znaky NUL a 0x1A a ďalšie <ESC>e";
    // Some rows differ from accepted jobs by a detail. A $k between an item's name and its price
    // line does not count as the total, hence -550. $4ANN needs a ^R reference, although $4BNN did
    // without one above. Among the paragon rows, 20250229 is no calendar day, hour 24 does not
    // exist, and number 00000 is refused although its form is right. $0NNN must be positive and
    // $9ANN negative.
    const std::tuple<std::string_view, short, std::string_view> cases[] = {
        {"$V$n$k1|$e", -553, forbidden},
        {"$V$k1|$e$n", -553, beyondTheEnd},
        {"$t$k1|$e", -1001, "Inicializacna sekvencia nebola najdena"},
        {"$b^DA^k^Q1 $1NNN 1|$k2|$e^DB^k^Q1 $1NNN 1|", -553, beyondTheEnd},
        {"$b$k1|^DA^k^Q1 $e$1NNN 1|", -553, beyondTheEnd},
        {"$B^IF1^k$k1|$e$0NNN 1|", -553, beyondTheEnd},
        {"$V$k1|$e$v", -553, beyondTheEnd},
        {"$V$k20|$v$e", -553, oneKind},
        {"$b$B^IF1^k$0NNN 20|$k20|$e", -553, oneKind},
        {"$b^t^P2024071508150900012^k$B^IF1^k$0NNN 20|$k20|$e", -553, oneKind},
        {"$b^DA^k^Q1 $1NNN 1|$N$k1|$e", -553, oneKind},
        {"$V$e", -550, noTotal},
        {"$b^DA^k$k1|$1NNN 1|$e", -550, noTotal},
        {"$V$k1|$k1|", -553, "Sekvencia 'ESC k' použitá viackrát v doklade."},
        {"$V$k|1", -502, "Cannot parse following string to double: "},
        {"$V$k EUR", -1003, "Cislo v blocku nenajdene"},
        {"$V$^c5A^k", -553, "Sekvencia ^c vadný parameter."},
        {"$V^ea@b|.sk^k", -1003, "CHYBA,Ukoncovacia sekvencia ^k nenajdena"},
        {"$b$k1|$e", -116, "Bloček musí obsahovať minimálne jednu položku"},
        {"$v^DA^k", -114, "Nepovolena sekvencia v danom type dokladu"},
        {"$b^DA^k$1NNN 1|$V$k1|", -553, oneKind},
        {"$B^IF1^k$0NNN 1|$k1|$v", -553, oneKind},
        {"^DA^k^Q1 $1NNN 1|$V$k1|", -553, "Sekvencia dokladu pred jeho začiatkom"},
        {"$b^DA^k$1XNN 1|", -553, "Sekvencia: 1XNN nie je v zozname sekvencií"},
        {"$b^DA^k$1NNN                  1|", -552, "Maximum allowed free length exceeded"},
        {"$b^DA^k$1NNN -1|", -507, "Item price is not valid"},
        {"$b^DA^k^Q1 $4ANN 1|", -117, "Opravná a Vrátená položka musí obsahovať ReferenceReceiptId"},
        {"$b^DA^k^DB^k", -508, "Položka môže obsahovať len jedno meno"},
        {"$b^J1 ^J1 ", -508, "Položka môže obsahovať len jednu cenu"},
        {"$b^Q1 ^Q1 ", -508, "Položka môže obsahovať len jedno množstvo"},
        {"$b^R1^k^R1^k", -508, "Položka môže obsahovať len jedno RRI"},
        {"$b^V1^k^V1^k", -508, "Položka môže obsahovať len jeden voucher"},
        {"$b^S112345678^k^S112345678^k", -508, "Položka môže obsahovať len jeden sellerId"},
        {"$b^S312345678^k", -129, "Invalid seller id tag"},
        {"$b^P20240715081509^k", -124, badParagon},
        {"$b^P2025022908150900012^k", -124, badParagon},
        {"$b^P2024071524150900012^k", -124, badParagon},
        {"$b^P20240715081509-0012^k", -124, badParagon},
        {"$b^P2024071508150900012|", -124, badParagon},
        {"$b^P2024071508150900000^k", -124, "Paragon number is not valid"},
        {"$V^P2024071508150900012^k", -126, "Paragon sequence on type: VK"},
        {"$b^IF1^k", -553, "Sekvencia ^I použitá v nesprávnom type dokladu."},
        {"$B^IF1^k^IF2^k$0NNN 1|", -508, "Sekvencia ^I použitá viacnásobne v tom istom doklade."},
        {"$B^IF1^k", -114, noInvoiceLine},
        {"$B^IF1^k$0NNN 1|$9ANN -1|", -114, noInvoiceLine},
        {"$B^IF1^k$0NNN -1|", -503, "Vadné znamienko pri cene faktúry"},
        {"$B^IF1^k$9ANN 1|", -503, "Vadné znamienko pri cene faktúry"},
        {"$b^c1A^k^c2B^k", -508, "Bloček môže obsahovať iba jeden typ zákazníka"},
        {"$b^c5A^k", -553, "Sekvencia ^c vadný parameter."},
        {"$G^AN12/A^k", -507, "Hodnota PropertyRegistrationNumber nie je podla wsdl šablóny"},
    };
    for (const auto& [text, code, message] : cases)
        EXPECT_EQ(test::failureOf([bill = text] { read(bill); }), (test::Coded{code, utf8ToCp1250(message)})) << text;
}

TEST_F(JobReaders, LoadsOnlyOnceUnlessRewound)
{
    EscAttributesLoader loader(job("$V$k1|$e"));
    loader.load();
    EXPECT_EQ(test::failureOf([&] { loader.load(); }).code, -1100);
    // Called for its side effect: it rewinds the loader, without which the next load() would fail
    // with -1100 again.
    loader.jobStream();
    EXPECT_EQ(loader.load()->amount(false), 1);
}

TEST_F(JobReaders, ReadsEachFormOfLocation)
{
    // The first form found decides: ^O comes before ^AM, so the result is an Other and the address
    // is ignored. The reference cast throws std::bad_cast if the loader made a different type.
    const auto text = read("$G|^OTrh Žilina^k|^AMNitra^k|$e");
    EXPECT_EQ(dynamic_cast<const Other&>(*text->location).text(), "Trh Žilina");

    const auto postal = read("$G|^AMBanská Bystrica^k|^ASNám. SNP^k|^AB1/A^k|^AP97401^k|^AN120^k|$e");
    const auto& address = dynamic_cast<const Address&>(*postal->location);
    EXPECT_EQ(std::tuple(address.municipality(), address.streetName(), address.buildingNumber(), address.postalCode(),
                         address.propertyRegistrationNumber()),
              std::tuple("Banská Bystrica", "Nám. SNP", "1/A", "97401", "120"));

    // An axis that the job does not give stays at -1.0.
    const auto half = read("$G|^GX17,165377^k|$e");
    const auto& gps = dynamic_cast<const Gps&>(*half->location);
    EXPECT_EQ(std::tuple(gps.axisX(), gps.axisY()), std::tuple(17.165377, -1.0));

    // A location job without usable data is accepted and leaves the pointer null, so a caller has
    // to check it.
    EXPECT_EQ(read("$G|^D^$e")->location, nullptr);
}

}  // namespace
}  // namespace nolta::EKasa
