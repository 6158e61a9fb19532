/*
 * Puts a simulated shop and the model together and works the form through key presses and clicks.
 * `buildShop` has to precede `startModel`, since it creates the shop and reloads the configuration
 * that the model starts with. The helpers that sell, take the paper or look for a job wait until
 * the model is idle, so a test can look at the results straight away.
 */
#include "ui/forms/counter.h"

#include <QLineEdit>

#include <fmt/core.h>

#include "model/start_up.h"

namespace nolta::test {

Counter::Counter()
{
    // Runs before `CounterWith` creates its form, so the widgets begin with this locale.
    QLocale::setDefault(QLocale::Slovak);
}

Counter::~Counter()
{
    // The form holds a pointer to the model and must drop it first. The errors are checked after
    // that, so those raised while stopping count too.
    window->setModel(nullptr);
    model.reset();
    EXPECT_THAT(screen.errors.all(), testing::IsEmpty());
    EXPECT_THAT(desktop.takeTexts(), testing::IsEmpty());
    QLocale::setDefault(QLocale::system());
}

void Counter::start(sim::PrinterFamily printer)
{
    buildShop({.printer = printer});
    startModel();
}

void Counter::buildShop(sim::ShopOptions options)
{
    options.logged = false;
    // `insert` leaves an `appDelay` given by the test as it is.
    options.settings["GENERAL"].insert({"appDelay", "0"});
    shop.emplace(sandbox.folder(), options);
    // The server asks the clock anew whenever it needs the time, so it follows a later
    // `clock.set`; a PX3100 is set just once.
    shop->server().setClock([this] { return std::chrono::system_clock::to_time_t(clock.now()); });
    if (options.printer == sim::PrinterFamily::Px3100)
        shop->px3100().setTime(clock.now());
    sandbox.reloadConfig();
}

void Counter::startModel()
{
    qm3100::bll::startUp(model.emplace(callbacks));
    model->endStartUp(true);
    // Not reached if the start throws, so the form never gets a half-started model.
    window->setModel(&*model);
}

void Counter::waitUntilIdle()
{
    ASSERT_TRUE(waitFor([this] { return !model->isBusy(); }));
}

void Counter::sell(std::string_view price)
{
    ASSERT_TRUE(model->submitPrintJob(fmt::format(
        "\033b\r\n^DChlieb^k\r\n^Q 1^k x ^J {0}^k \0331NNN {0} EUR\r\n\033k {0} EUR\r\n\033P1 {0} EUR\r\n\033e",
        price)));
    waitUntilIdle();
}

std::string Counter::takePaper()
{
    waitUntilIdle();
    const std::string printed = shop->printer().paper().text();
    shop->printer().paper().clear();
    return printed;
}

std::string Counter::jobBeginning(std::string_view prefix)
{
    std::string found;
    // A later match replaces an earlier one.
    EXPECT_TRUE(waitFor([&] {
        for (const std::string& job : shop->px3100().jobs()) {
            if (job.starts_with(prefix))
                found = job;
        }
        return !found.empty() && !model->isBusy();
    }));
    return found;
}

void Counter::open()
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(waitFor([this] { return window->isActiveWindow(); }));
}

void Counter::whileOpen(const std::function<void()>& opening, const std::function<void()>& use)
{
    EXPECT_TRUE(whileShown(*window, opening, [&] {
        open();
        use();
    }));
}

void Counter::type(std::string_view keys)
{
    for (const char key : keys) {
        // Looked up for each key, as Enter may move the focus.
        QWidget* target = window->focusWidget() ? window->focusWidget() : window.get();
        if (key == '\n')
            QTest::keyClick(target, Qt::Key_Return);
        else
            QTest::keyClick(target, key);
    }
}

void Counter::typeInto(const QString& name, std::string_view keys)
{
    auto& edit = find<QLineEdit>(*window, name);
    edit.setFocus();
    edit.selectAll();
    type(keys);
}

void Counter::fill(const QString& name, const QString& text)
{
    find<QLineEdit>(*window, name).setText(text);
}

std::string Counter::focused() const
{
    return window->focusWidget() ? window->focusWidget()->objectName().toStdString() : "";
}

}  // namespace nolta::test
