/*
 * Checks the software id, a digest that depends on the CHDU model and version which the fixture
 * puts in the configuration.
 */
#include "ekasa/model/software_id.h"

#include "ekasa/model/fixtures.h"

namespace nolta::EKasa {
namespace {

using namespace test;
using SoftwareId = EKasaModelTest;

TEST_F(SoftwareId, IsTheDigestOfProgramAndChdu)
{
    EXPECT_EQ(softwareId(), "651AC7E52E555E3740A61179E2785994790C847D");
}

TEST_F(SoftwareId, RefusesAnyOtherChdu)
{
    // One trailing blank is enough for a refusal: the version is not trimmed.
    config.chduVersion = "1.0.0 ";
    EXPECT_EQ(verdictOn(softwareId),
              "-557 Nepodporovaný typ verzie CHDU, nahrajte novú verziu.\r\n"
              "Invalid SWID: 8C9CB6FA5733ACC80737D18760715DE3D5864CEE\r\n"
              "(NOLTA TECHNOLOGY|RK3100|CHDU3100|2.5.3|1.0.0 )");
}

}  // namespace
}  // namespace nolta::EKasa
