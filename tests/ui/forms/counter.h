#pragma once

#include <QLocale>
#include <QTest>
#include <optional>
#include <string>
#include <string_view>

#include <gmock/gmock.h>

#include "model/nolta_model.h"
#include "simulators/shop/shop.h"
#include "support/fake_clock.h"
#include "support/recorders.h"
#include "ui/common/form.h"
#include "ui/support/desktop.h"

namespace nolta::test {

/// A Slovak desktop with the model running between a simulated printer and eKasa server, on 14 March 2025.
/// No error may be left unseen when the test ends.
class Counter : public testing::Test {
protected:
    Counter();
    ~Counter() override;

    /// Starts the model and hands it to the form.
    void start(sim::PrinterFamily printer = sim::PrinterFamily::Px2100);

    /// The two halves of `start`.
    void buildShop(sim::ShopOptions options = {});
    void startModel();

    void waitUntilIdle();

    /// Has a receipt for that price printed.
    void sell(std::string_view price = "1.00");

    /// What has been printed since the last call, once the model is idle.
    std::string takePaper();

    /// The last job that a PX3100 has got and that begins so, waiting for one.
    std::string jobBeginning(std::string_view prefix);

    /// Shows the form without blocking, and with the keyboard.
    void open();
    void whileOpen(const std::function<void()>& opening, const std::function<void()>& use);

    /// Types ASCII keys wherever the focus is; '\n' is Enter.
    void type(std::string_view keys);

    /// Types over what the control holds.
    void typeInto(const QString& name, std::string_view keys);
    void fill(const QString& name, const QString& text);
    void press(const QString& name) { click(*window, name); }
    std::string text(const QString& name) const { return textOf(*window, name); }
    std::string focused() const;

    Sandbox sandbox;
    FakeClock clock;
    Desktop desktop{sandbox};
    RecordingUi screen;
    qm3100::bll::ModelCallbacks callbacks;
    std::optional<sim::Shop> shop;
    std::optional<qm3100::bll::NoltaModel> model;
    std::unique_ptr<qm3100::ui::Form> window;
};

template <typename FormType>
class CounterWith : public Counter {
protected:
    FormType& form = static_cast<FormType&>(*(window = std::make_unique<FormType>()));
};

}  // namespace nolta::test
