/*
 * Sets up what every fuzz target shares. The entry point puts the configuration back to the
 * sandbox's defaults, then hands the raw bytes to the target's run(), which reports a broken rule
 * through require().
 */
#include "fuzz/support/harness.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <fmt/core.h>

#include "support/fake_clock.h"

namespace nolta::fuzz {

void require(bool holds, std::string_view invariant)
{
    if (holds)
        return;
    fmt::print(stderr, "Broken invariant: {}\n", invariant);
    std::abort();
}

const test::Sandbox& sandbox()
{
    static const test::Sandbox instance;
    return instance;
}

CashRegister::CashRegister(bool vatPayer) : issued(sim::makeTestIdentity({.vatPayer = vatPayer}))
{
    client.setIdentity(EKasa::loadIdentity(issued.identityXml));
}

const CashRegister& cashRegister(bool vatPayer)
{
    // Both registers are made on the first call, whichever is asked for, and then serve all later
    // inputs.
    static const CashRegister payer(true);
    static const CashRegister nonPayer(false);
    return vatPayer ? payer : nonPayer;
}

}  // namespace nolta::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace nolta;
    static const Configuration defaults = fuzz::sandbox().config();
    // The assignment undoes what the last input did to the process-wide configuration, so a
    // finding depends on one input alone.
    Configuration& config = configurationLocator() = defaults;
    config.chduModel = "CHDU3100";  // No request is written for an unknown CHDU.
    config.chduVersion = "1.0.0";
    const test::FakeClock clock;
    fuzz::run({reinterpret_cast<const char*>(data), size});
    return 0;
}
