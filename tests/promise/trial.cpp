#include "promise/trial.h"

#include <utility>

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "foundation/text.h"

namespace nolta::test {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::IsEmpty;

sim::ShopOptions forTrials(sim::ShopOptions options)
{
    options.settings["EET"].insert({"responseTimeout", "60000"});
    options.settings["GENERAL"].insert({"deleteInfo", "0"});  // An earlier result is then there to be mistaken.
    return options;
}

}  // namespace

Trial::Trial(sim::ShopOptions options) : Till(forTrials(std::move(options)))
{
    // Once the printer is quiet, waiting longer for it would change nothing. So a silence costs next to no time, and
    // a printer that is merely slow, on a loaded machine, is never given up on.
    clock.setTimeoutRule([this](std::chrono::milliseconds timeout) {
        printer().waitUntilQuiet();
        return timeout / 2000;
    });
    start();
}

Trial::~Trial()
{
    host.reset();
    clock.setTimeoutRule({});
}

Sale Trial::sell(int itemCount, const std::function<void()>& meanwhile)
{
    Sale sale(++serial_, itemCount);
    const int billsEnded = screen.billsEnded;
    const int yesAnswers = screen.yesAnswers;
    sale.handOver(sandbox);
    if (meanwhile)
        meanwhile();
    if (!model().isAccepting())
        throw std::runtime_error("No job is taken. The operator saw: " + takeTold());
    runUntil([&] { return screen.billsEnded > billsEnded; });
    runUntilIdle();

    EXPECT_FALSE(sandbox.exists("blocek.txt"));
    EXPECT_THAT(markedJobs(), IsEmpty())
        << "Only a sale or a UID that waits for the books, or what they lack, may be kept.";
    sale.readResult(sandbox);
    sale.told = takeTold();
    sale.repetitions = yesAnswers - std::max<int>(screen.yesAnswers.exchange(0), 0);
    for (Sale& earlier : sales_)
        earlier.told += sale.told;  // An offline document is sent, and may come to grief, after a later one.
    return sales_.emplace_back(std::move(sale));
}

Fate Trial::recover()
{
    printer().waitUntilQuiet();
    printer().clearFaults();
    server().setFault(sim::EkasaFault::none());
    host->connectPrinter();
    // The reconnect writes the records that kept sales wait for, and books them: that is part of their story.
    const std::string reconnecting = takeTold();
    for (Sale& sale : sales_)
        sale.told += reconnecting;
    for (const std::string_view line : split(reconnecting, '\n')) {
        EXPECT_THAT(line, testing::AnyOf(IsEmpty(), HasSubstr(" je zapísaný v CHDU. Nebol vytlačený."),
                                         HasSubstr("CHDU už mala celý záznam dokladu "),
                                         HasSubstr(", ale CHDU má z jeho záznamu len časť"),
                                         HasSubstr(" bol doplnený do uzávierok.")))
            << "on reconnecting";
    }

    const std::vector<Sale> tried = std::exchange(sales_, {});
    const Sale next = sell();
    sales_.clear();

    const Audit audit(*this);
    Fate fate = Fate::Stands;
    for (const Sale& sale : tried)
        fate = audit.judge(sale);
    EXPECT_EQ(audit.judge(next), Fate::Stands) << "The next job: " << next.told;
    audit.checkBooks();
    audit.checkNumbers();
    return fate;
}

std::vector<std::string> Trial::markedJobs() const
{
    std::vector<std::string> marked;
    const std::string marker = sandbox.exists("pending.ini") ? sandbox.read("pending.ini") : "";
    for (const std::string_view line : split(marker, '\n')) {
        if (line.starts_with('[') && !line.starts_with("[KEPT ") && !line.starts_with("[UID ") && line != "[BOOKS]")
            marked.emplace_back(line);
    }
    return marked;
}

std::string Trial::takeTold()
{
    std::string told;
    for (const Coded& error : screen.errors.take())
        told += fmt::format("{} {}\n", error.code, error.text);
    for (const std::string& notice : screen.notices.take())
        told += notice + '\n';
    return cp1250ToUtf8(told);
}

}  // namespace nolta::test
