/*
 * Sets up a simulated shop in a sandbox folder and checks that the program can read its
 * configuration, and that the CHDU's documents and the paper carry over to a second run.
 */
#include "simulators/shop/shop.h"

#include <gmock/gmock.h>

#include "simulators/shop/chdu_file.h"
#include "support/sandbox.h"

namespace nolta::test {
namespace {

TEST(SimulatedShop, WritesAConfigurationThatTheProgramReads)
{
    const Sandbox sandbox;
    sim::Shop shop(sandbox.folder(), {.identity = {.password = "longer than the key"},
                                      .settings = {{"PRINTER", {{"releaseSocket", "1"}}}}});
    ASSERT_TRUE(sandbox.reloadConfig());

    const Configuration& config = sandbox.config();
    EXPECT_EQ(config.eet.password, "longer than the key");
    EXPECT_EQ(config.eet.serverPath, shop.server().url());
    EXPECT_EQ(config.caFile, sandbox.path("ca.pem"));
    EXPECT_EQ(config.vatRates[3], 5);
    EXPECT_TRUE(config.printer.releaseSocket);
}

TEST(SimulatedShop, ASecondRunContinuesTheFirst)
{
    const Sandbox sandbox;
    const auto chduFile = sandbox.folder() / "chdu.bin";
    for (const std::uint32_t number : {1, 2}) {
        // A new shop for each pass, so what the second knows of the first comes from files.
        sim::Shop shop(sandbox.folder());
        sim::Chdu& chdu = shop.printer().chdu();
        sim::loadDocuments(chdu, chduFile);
        chdu.preset({"XN", number, "20250305140709", "\n two\nlines\n"});
        shop.printer().paper().print("\x9F\r\n");
        sim::saveDocuments(chdu, chduFile);

        EXPECT_EQ(chdu.offlineDocuments().size(), number);
        // In the second pass the front record is the first one's, which shows that its line breaks
        // and leading space survive the file.
        EXPECT_EQ(chdu.records("XN").front().data, "\n two\nlines\n");
    }
    EXPECT_EQ(sandbox.read("sim/paper.txt"), "č\nč\n");
}

}  // namespace
}  // namespace nolta::test
