/*
 * Works the form for documents that were issued while the eKasa server could not be reached, once
 * to print them and once to send them. `sellOffline` leaves three of them in the printer, and the
 * tests follow by their numbers which ones the list shows. Sending goes on in the background, so
 * those tests wait for a change of the list, an error or a request, whereas results of printing
 * are checked at once.
 */
#include "ui/forms/ekasa_bills_form.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QTreeWidget>

#include "foundation/progress_notifier.h"
#include "ui/forms/counter.h"

namespace nolta::qm3100::ui {
namespace {

using namespace testing;

/// An operator who cancels in the progress window once so many documents are sent.
class CancelAfter final : public NullProgressNotifier {
public:
    // Registered for the whole program, so the object has to outlive the batches it watches.
    explicit CancelAfter(int count) : count_(count) { ProgressNotifierLocator::provide(this); }
    ~CancelAfter() override { ProgressNotifierLocator::provide(nullptr); }

    void progressMade(const std::string&, int position) override { sent_ = position; }
    bool isSuspended() override { return sent_ == count_; }
    // Starting again from 0 lets the next batch through: with a limit of 2 and three documents,
    // the first batch stops after two, and the second gets no further than 1.
    void end(const std::string&) override { sent_ = 0; }

private:
    const int count_;
    std::atomic<int> sent_ = 0;
};

class EkasaBillsForm : public test::CounterWith<TformEkasaBills> {
protected:
    /// Numbers 1 to 3.
    void sellOffline()
    {
        start();
        shop->server().setFault(sim::EkasaFault::unreachable());
        // A morning and an afternoon on one day and a morning on the next, so that a filter by
        // time and one by date pick different documents.
        for (const char* time : {"2025-03-14T09:30:00", "2025-03-14T15:00:00", "2025-03-15T10:00:00"}) {
            clock.set(time);
            sell();
        }
        shop->server().setFault(sim::EkasaFault::none());
        // Throws the receipts away, leaving the paper to what the form prints.
        takePaper();
    }

    void toPrint(const std::function<void()>& use)
    {
        whileOpen([this] { form.showToPrint(); }, use);
    }

    void toSend(const std::function<void()>& use)
    {
        whileOpen([this] { form.showToSend(); }, use);
    }

    QTreeWidget& list() { return test::find<QTreeWidget>(form, "listView"); }
    QDateTimeEdit& picker(const QString& name) { return test::find<QDateTimeEdit>(form, name); }

    /// The last digit of each listed document's number.
    std::string listed()
    {
        // One digit is enough to tell the documents apart while there are fewer than ten.
        std::string digits;
        for (int i = 0; i < list().topLevelItemCount(); ++i)
            digits += list().topLevelItem(i)->text(0).back().toLatin1();
        return digits;
    }

    bool comesToList(std::string_view digits)
    {
        return test::waitFor([&] { return listed() == digits; });
    }
};

TEST_F(EkasaBillsForm, PrintsWhatTheFilterLetsThrough)
{
    sellOffline();
    toPrint([&] {
        EXPECT_EQ(listed(), "123");
        test::screenshot(form, "unsent-print");
        picker("timeTo").setTime({12, 0});
        test::find<QAction>(form, "Vyabloky1").trigger();
        // A changed filter has no effect on the list until `btnSend` is pressed.
        EXPECT_EQ(listed(), "123");
        press("btnSend");
        // The hours apply to each day by itself: number 2, at 15:00, drops out, while number 3, at
        // 10:00 on the following day, stays.
        EXPECT_EQ(listed(), "13");
        picker("dateFrom").setDate({2025, 3, 15});
        press("btnSend");
        EXPECT_EQ(listed(), "3");
        press("btnSendAll");
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_THAT(takePaper(), AllOf(HasSubstr("NEODOSLANÉ DATOVÉ SPRÁVY"), HasSubstr("10:00"), Not(HasSubstr("09:30"))));

    toPrint([&] {
        // Opening the form again has reset the filter.
        EXPECT_EQ(listed(), "123");
        EXPECT_EQ(focused(), "dateFrom") << "Where the filter is typed, not on the button that prints at once";
        type("\n");
        EXPECT_TRUE(form.isVisible());
        typeInto("editNumFrom", "2");
        press("btnSend");
        EXPECT_EQ(listed(), "23");
    });
}

TEST_F(EkasaBillsForm, AnUpperBoundFollowsItsLowerOne)
{
    // No model is started, as the bounds are the form's own matter.
    toPrint([&] {
        picker("dateFrom").setDate({2025, 4, 1});
        // The lower date has passed the upper one, which moves to the day after it.
        EXPECT_EQ(picker("dateTo").date(), QDate(2025, 4, 2));
        picker("timeFrom").setTime({8, 15});
        picker("timeTo").setTime({7, 0});
        EXPECT_EQ(picker("timeTo").time(), QTime(8, 15));

        typeInto("editNumFrom", "123\n");
        EXPECT_EQ(text("editNumTo"), "124");
        // Goes to `editNumTo`, where Enter has moved the focus.
        type("200\n");
        EXPECT_EQ(text("editNumTo"), "200");
        typeInto("editNumTo", "7\n");
        // 7 is below the lower bound of 123, so the field returns to that bound plus one.
        EXPECT_EQ(text("editNumTo"), "124");

        press("btnSendAll");
        EXPECT_TRUE(form.isVisible()) << "Without a model the button does nothing";
    });
}

TEST_F(EkasaBillsForm, ASendingThatIsCancelledLosesNothing)
{
    sellOffline();
    const CancelAfter progress(2);
    toSend([&] {
        test::screenshot(form, "unsent-send");
        press("btnSendAll");
        // Pressed while the first batch is running, this starts no second one; otherwise number 3
        // would be sent as well.
        press("btnSendAll");
        ASSERT_TRUE(comesToList("3"));
        EXPECT_EQ(shop->server().registeredCount(), 2);

        press("btnSendAll");
        ASSERT_TRUE(comesToList(""));
        // Three requests for three documents: the cancelling made none of them go out twice.
        EXPECT_THAT(shop->server().requests(), SizeIs(3));
        EXPECT_EQ(shop->server().registeredCount(), 3);

        press("btnSendAll");
        const test::ShownBox box = desktop.nextBox();
        EXPECT_EQ(box.text, "Prostredie nie je pripravene na odoslanie offline dokladov");
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_FALSE(form.isVisible());
    });
}

TEST_F(EkasaBillsForm, ARejectionIsReportedOverWhatIsStillUnsent)
{
    sellOffline();
    for (const std::size_t attempt : {2, 3})
        shop->server().setFaultAt(attempt, sim::EkasaFault::reject(sim::kEkasaBadInput));
    toSend([&] {
        press("btnSendAll");
        // Taking the error also keeps the fixture from failing on it at the end.
        ASSERT_TRUE(test::waitFor([&] { return !screen.errors.take().empty(); }));
        EXPECT_EQ(listed(), "3");
    });
}

TEST_F(EkasaBillsForm, ClosingTheProgramEndsTheBatchAfterTheDocumentInProgress)
{
    sellOffline();
    std::atomic<bool> arrived = false;
    std::atomic<bool> closing = false;
    // Holds the first request until the form is being closed. Without this the server could answer
    // before the batch is told to stop, and more documents might go out.
    shop->server().setObserver([&](const sim::EkasaRequest&) {
        arrived = true;
        closing.wait(false);
        platform::mainThread().synchronize([] {});  // Served only when the main thread has begun to wait.
    });
    toSend([&] {
        press("btnSendAll");
        EXPECT_TRUE(test::waitFor([&] { return arrived.load(); }));
        closing = true;
        closing.notify_all();
        form.setModel(nullptr);
    });
    EXPECT_EQ(shop->server().registeredCount(), 1);
    // Number 1 was finished, and the other two stay in the printer for another time.
    EXPECT_THAT(shop->printer().chdu().offlineDocuments(), SizeIs(2));
}

TEST_F(EkasaBillsForm, APrinterFailureLeavesTheFormOpen)
{
    sellOffline();
    toPrint([&] {
        shop->printer().switchOff();
        press("btnSendAll");
        EXPECT_THAT(screen.errors.take(), SizeIs(1));
        EXPECT_TRUE(form.isVisible());
    });
}

TEST_F(EkasaBillsForm, APx3100GetsItsOwnCommand)
{
    start(sim::PrinterFamily::Px3100);
    toSend([&] {
        // For this printer the form shows no list, and the button hands over a single command.
        EXPECT_FALSE(list().isVisible());
        test::screenshot(form, "unsent-send-px3100");
        press("btnSendAll");
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(jobBeginning("\033@A"), "\033@A\r\033e");

    toPrint([&] {
        test::screenshot(form, "unsent-print-px3100");
        press("btnSendAll");
    });
    // The untouched filter gives two times of 14 digits run together: 2021-01-01 00:00:00 and
    // 2025-03-14 23:59:00, the second on the fixture's current day.
    EXPECT_EQ(jobBeginning("\033@D"), "\033@D2021010100000020250314235900\r\033e");
}

}  // namespace
}  // namespace nolta::qm3100::ui
