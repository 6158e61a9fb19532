/*
 * Follows cash documents from the typed text to the printer job and the registered receipt. The
 * first tests need no widgets: typedCents() turns an entry into whole cents, and CashDocument
 * decides on a refusal and writes the job. The fixture's during() then opens the form for one
 * operation, runs the typing while it is open and waits until the model is idle, so registrations
 * and paper are checked after it returns. Some tests call during() repeatedly on one shop, which
 * also shows what the form forgets between two openings.
 */
#include "ui/forms/operations_form.h"

#include <QComboBox>
#include <atomic>
#include <chrono>
#include <thread>

#include "ui/forms/counter.h"

namespace nolta::qm3100::ui {
namespace {

using namespace testing;

TEST(TypedCents, TakesOnlyAnUnsignedAmountOfWholeCents)
{
    // Comma and point both separate the cents, and missing digits count as zero: "12,3" is 1230
    // and ".05" is 5. An empty text is 0 and not a failure. Eight digits before the separator are
    // the most accepted, and the resulting 9'999'999'999 cents need more than 32 bits.
    const std::pair<const char*, Cents> amounts[] = {{"", 0},        {"12", 1200}, {"12,", 1200},
                                                     {"12,3", 1230}, {".05", 5},   {"99999999.99", 9'999'999'999}};
    for (const auto& [text, cents] : amounts)
        EXPECT_EQ(typedCents(text), cents) << text;
    // A third decimal is refused instead of rounded, and nine digits are too many. Failure is
    // nullopt, which keeps it apart from an amount of zero.
    for (const char* text : {"12,345", "-1", "+1", "1,,", "1e3", " 1", "123456789"})
        EXPECT_EQ(typedCents(text), std::nullopt) << text;
}

TEST(CashDocument, ChangeComesOnlyOutOfTheShopsCashTender)
{
    Configuration config;
    // Paid are 1.99 + 10.01 = 12.00 for an amount of 10.00, so 2.00 must be given back. The first
    // tender is one cent short of that, the second covers it.
    const CashDocument invoice{.operation = CashOperation::InvoicePayment, .amount = 1000, .payments = {199, 1001}};
    EXPECT_TRUE(invoice.refusal(config));

    // The index counts from zero, so 1 means the second tender: 10.01 - 2.00 = 8.01, while the
    // first keeps its 1.99.
    config.roundTendreIdx = 1;
    EXPECT_FALSE(invoice.refusal(config));
    EXPECT_THAT(invoice.job(config), HasSubstr("\033P1     1.99 EUR\r\n\033P2     8.01 EUR\r\n"));
}

class OperationsForm : public test::CounterWith<TformOperations> {
protected:
    void during(CashOperation operation, const std::function<void()>& use)
    {
        whileOpen([&] { form.setOperation(operation); }, use);
        // The form may close before the work behind it is done, so callers can check server and
        // paper only after this wait.
        waitUntilIdle();
    }

    QComboBox& tenders() { return test::find<QComboBox>(form, "comboPlatidla"); }

    // Takes the tender number as the printer job counts it, from 1 in "\033P1", while the combo
    // box counts from 0. The selection comes first because editValue belongs to the tender that is
    // selected.
    void pay(int tender, std::string_view amount)
    {
        tenders().setCurrentIndex(tender - 1);
        typeInto("editValue", amount);
    }

    sim::XmlAttributes lastRegistered()
    {
        const auto requests = shop->server().requests();
        // Without a request this gives empty attributes, so a test fails in its matcher instead of
        // calling back() on an empty vector.
        return requests.empty() ? sim::XmlAttributes() : requests.back().data;
    }
};

TEST_F(OperationsForm, AnAmountAndEnterTwiceMakeADepositToTheCent)
{
    start();
    during(CashOperation::Deposit, [&] {
        EXPECT_FALSE(test::find(form, "gboxIssue").isVisible());
        // The minus sign and the third decimal are dropped while typing, without rounding. The
        // amount is large on purpose: a single-precision float could not hold its last cent.
        type("-150000.015");
        EXPECT_EQ(text("editAmount"), "150000,01");
        // No tender was filled in, so the whole amount goes to cash.
        type("\n\n");
        EXPECT_TRUE(test::waitFor([&] { return !form.isVisible(); })) << "It closes once the document stands";
    });
    EXPECT_THAT(lastRegistered(), IsSupersetOf({Pair("ReceiptType", "VK"), Pair("Amount", "150000.01")}));
    EXPECT_THAT(takePaper(), ContainsRegex("Hotovosť: +150000.01"));
}

TEST_F(OperationsForm, AWithdrawalIsSpreadOverTheTendersUntilNothingRemains)
{
    start();
    during(CashOperation::Withdrawal, [&] {
        EXPECT_EQ(tenders().count(), 8);
        type("100");
        pay(1, "12,30");
        // 100.00 - 12.30 = 87.70. A withdrawal must be covered exactly, so printing is refused
        // while this is not zero.
        EXPECT_EQ(text("labelLeft"), "87,70");
        press("buttonPrint");
        EXPECT_THAT(desktop.takeTexts(), ElementsAre("Zostáva uhradiť sa musí rovnať 0 !"));

        pay(2, "87,7");
        // Going back to the first tender shows that its value was kept when the selection changed,
        // now without the trailing zero.
        tenders().setCurrentIndex(0);
        EXPECT_EQ(text("editValue"), "12,3");
        EXPECT_EQ(text("labelLeft"), "0,00");
        fill("editDescription", "Odvod tržby");
        test::find<QComboBox>(form, "comboUser").setEditText("Ľubica");
        test::screenshot(form, "operations-withdrawal");
        press("buttonPrint");
    });
    // The amount is typed as positive; the document carries it negated, in the total as well as in
    // the tenders.
    EXPECT_THAT(lastRegistered(), IsSupersetOf({Pair("ReceiptType", "VY"), Pair("Amount", "-100.00")}));
    EXPECT_THAT(takePaper(), AllOf(ContainsRegex("Hotovosť: +-12.30"), ContainsRegex("karta: +-87.70"),
                                   HasSubstr("Vyhotovil: Ľubica\nOdvod tržby\n")));

    // The second opening must not show anything from the withdrawal. It is left with Escape after
    // an amount was typed, so the server still has one request.
    during(CashOperation::Deposit, [&] {
        EXPECT_EQ(text("editAmount") + text("editDescription"), "");
        EXPECT_EQ(text("labelLeft"), "0,00");
        EXPECT_EQ(test::find<QComboBox>(form, "comboUser").currentText(), "");
        type("5\n");
        QTest::keyClick(form.focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_THAT(shop->server().requests(), SizeIs(1));
}

TEST_F(OperationsForm, ADocumentThatFailsLeavesTheFormOpenWithWhatWasTyped)
{
    start();
    // The document stays in flight until the form has been tried: the printer keeps silent until then.
    std::atomic<bool> isTried = false;
    // Holds back the wait for the printer until isTried is set, with a limit of one real minute so
    // that a failed test cannot hang. After that it shortens the timeouts 2000 times, so the
    // silence is noticed quickly. The flag is atomic because the test sets it while this rule is
    // polling it.
    clock.setTimeoutRule([&](std::chrono::milliseconds timeout) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!isTried && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return timeout / 2000;
    });
    shop->printer().inject({.kind = sim::PrinterFault::Silence, .times = sim::PrinterFault::kAlways});
    during(CashOperation::Withdrawal, [&] {
        type("25");
        pay(1, "25");
        fill("editDescription", "Odvod tržby");
        press("buttonPrint");
        // The first press has put the document in flight; this one is turned down and accounts for
        // the single box.
        press("buttonPrint");
        EXPECT_THAT(desktop.takeTexts(), ElementsAre("Printer is busy"));
        form.close();  // As the window manager's close does.
        QTest::keyClick(form.focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible()) << "Nothing closes it while its document is in flight";
        isTried = true;
        // Waits for the error and for the idle model: as long as the document is in flight, Escape
        // would not close the form.
        ASSERT_TRUE(test::waitFor([&] { return !screen.errors.all().empty() && !model->isBusy(); }));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(text("editAmount") + " " + text("editValue") + " " + text("editDescription"), "25 25 Odvod tržby");
        QTest::keyClick(form.focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_THAT(screen.errors.take(), SizeIs(1));
    EXPECT_THAT(shop->server().requests(), IsEmpty());
    // The rule refers to the local isTried, so it must be removed before this function returns.
    clock.setTimeoutRule({});
    shop->printer().clearFaults();
}

TEST_F(OperationsForm, AnInvoiceIsPrintedWithItsChangeTakenOffTheCash)
{
    start();
    during(CashOperation::InvoicePayment, [&] {
        // An invoice may be overpaid but not underpaid. With 70 against 100 the first print is
        // refused; with 120 the label turns to change, -20,00, and the second print gets as far as
        // the missing invoice number.
        type("100");
        pay(1, "70");
        press("buttonPrint");
        pay(1, "120");
        EXPECT_EQ(text("labelAmountLeft") + text("labelLeft"), "Vrátiť-20,00");
        press("buttonPrint");
        const auto warning = [](const char* text) {
            return AllOf(Field(&test::ShownBox::text, text), Field(&test::ShownBox::icon, QMessageBox::Warning));
        };
        EXPECT_THAT(desktop.takeBoxes(), ElementsAre(warning("Zostáva uhradiť sa musí rovnať alebo byť menšie ako 0 !"),
                                                     warning("Musíte vyplniť hodnotu")));
        EXPECT_EQ(focused(), "editIssueNum");
        // Lands in editIssueNum, where the refusal has put the focus. The comma stays, since this
        // is text and not an amount.
        type("FA.2025,7");
        fill("editPaymentType", "Žltý kôň");
        test::screenshot(form, "operations-invoice");
        type("\n\n");
    });
    EXPECT_THAT(lastRegistered(), IsSupersetOf({Pair("ReceiptType", "UF"), Pair("Amount", "100.00"),
                                                Pair("InvoiceNumber", "FA.2025,7")}));
    // Cash shows 100.00, the 120 that were handed over less 20 of change.
    EXPECT_THAT(takePaper(), AllOf(ContainsRegex("Hotovosť: +100.00"), HasSubstr("Odberateľ: Žltý kôň")));
}

TEST_F(OperationsForm, ACancellationIsRegisteredNegated)
{
    start();
    // Enter leads from the amount to the invoice number and on, and the last one prints. The sign
    // comes from the operation, not from the typing.
    during(CashOperation::InvoiceCancellation, [&] { type("150000,05\n7\n\n"); });
    EXPECT_THAT(lastRegistered(), IsSupersetOf({Pair("ReceiptType", "UF"), Pair("Amount", "-150000.05")}));
}

TEST_F(OperationsForm, TheJobIsTheSameUnderAnyLocale)
{
    start(sim::PrinterFamily::Px3100);
    // Pairs a locale with the way the form shows 1234.50 under it. The separator on the screen may
    // differ, but the job must carry a point and no grouping.
    const std::pair<const char*, const char*> cases[] = {
        {"sk_SK", "1234,5"}, {"en_US", "1234.5"}, {"de_DE", "1234,5"}, {"ar_EG", "1234.5"}};
    for (const auto& [locale, shown] : cases) {
        SCOPED_TRACE(locale);
        QLocale::setDefault(QLocale(locale));
        // The init-capture makes a copy because C++17 does not let a lambda capture a structured
        // binding.
        during(CashOperation::Deposit, [&, shown = shown] {
            // Both separators are typed under each locale, and the tenders cover the amount
            // exactly: 1234.50 + 1.25 = 1235.75.
            type("1235.75");
            pay(1, "1234,50");
            pay(8, "1.25");
            tenders().setCurrentIndex(0);
            EXPECT_EQ(text("editValue"), shown);
            press("buttonPrint");
        });
        EXPECT_THAT(jobBeginning("\033V"), HasSubstr("\033P1 1234.50 EUR\r\n\033P8 1.25 EUR\r\n\033k 1235.75\r\n"));
    }
    EXPECT_THAT(shop->px3100().documents(), SizeIs(std::size(cases)));
}

TEST_F(OperationsForm, AJobThatIsNotTakenCanBeTriedAgain)
{
    start(sim::PrinterFamily::Px3100);
    during(CashOperation::Deposit, [&] {
        // The refused job must leave the form open with its entry, so that one more press prints
        // it. The count of documents at the end shows that the first attempt left nothing behind.
        model->setListening(false);
        type("20\n\n");
        EXPECT_THAT(desktop.takeTexts(), ElementsAre("Printer is busy"));
        model->setListening(true);
        press("buttonPrint");
    });
    EXPECT_THAT(jobBeginning("\033V"), HasSubstr("\033P1 20.00 EUR\r\n\033k 20.00\r\n"));
    EXPECT_THAT(shop->px3100().documents(), SizeIs(1));
}

TEST_F(OperationsForm, AnEmptyValueOrInvoiceAmountStopsThePrinting)
{
    start();
    during(CashOperation::InvoicePayment, [&] {
        // Starts in the invoice number and skips the amount, so the refusal has to lead the focus
        // back to editAmount.
        typeInto("editIssueNum", "7\n\n");
        EXPECT_THAT(desktop.takeTexts(), ElementsAre("Musíte vyplniť hodnotu"));
        EXPECT_EQ(focused(), "editAmount");
    });
    during(CashOperation::Deposit, [&] {
        fill("editValue", "");
        tenders().setCurrentIndex(1);
        press("buttonPrint");
        EXPECT_EQ(focused(), "editValue");
        EXPECT_TRUE(form.isVisible());
    });
}

}  // namespace
}  // namespace nolta::qm3100::ui
