/*
 * Checks single values against named XML types: length limits, permitted characters and fixed
 * lists of names. Lengths are tried on both sides of each limit.
 */
#include "ekasa/model/xml_validator.h"

#include <stdexcept>

#include "ekasa/model/fixtures.h"

namespace nolta::EKasa {
namespace {

using namespace test;
using XmlValidator::isValid;

TEST(XmlValidatorTest, LimitsLengthsAndDigits)
{
    // Each row holds the type name, the shortest and longest accepted lengths, and whether
    // characters other than digits are allowed.
    const std::tuple<const char*, std::size_t, std::size_t, bool> types[] = {
        {"String1To1024", 1, 1024, true},    {"String1To255", 1, 255, true},
        {"String1To100", 1, 100, true},      {"String1To20", 1, 20, true},
        {"String1To10", 1, 10, true},        {"PostalCode", 5, 5, false},
        {"CashRegisterCode", 16, 17, false}, {"PropertyRegistrationNumber", 1, 10, false},
    };
    for (const auto& [type, shortest, longest, anyCharacter] : types) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(isValid(type, std::string(shortest - 1, '7')));
        EXPECT_TRUE(isValid(type, std::string(shortest, '7')));
        EXPECT_TRUE(isValid(type, std::string(longest, '7')));
        EXPECT_FALSE(isValid(type, std::string(longest + 1, '7')));
        // The slash replaces the last digit, so the length stays valid and the character alone
        // decides.
        EXPECT_EQ(isValid(type, std::string(longest - 1, '7') + "/"), anyCharacter);
    }
    // Length is counted in bytes: six letters of two bytes each make twelve, over the limit of
    // ten.
    EXPECT_FALSE(isValid("String1To10", "žžžžžž")) << "twelve bytes";
}

TEST(XmlValidatorTest, ComparesNamesExactly)
{
    EXPECT_TRUE(isValid("CashRegisterType", "STANDARD"));
    EXPECT_TRUE(isValid("CashRegisterType", "PORTABLE"));
    EXPECT_FALSE(isValid("CashRegisterType", "portable"));
    // An unknown type name is a programming error and throws, unlike a bad value, which gives
    // false.
    EXPECT_THROW(isValid("String1To50", "x"), std::runtime_error);
}

}  // namespace
}  // namespace nolta::EKasa
