/*
 * Checks that soapFaultText builds a SOAP fault which stays well-formed XML for any of the
 * messages tried. The first test fixes the exact text; the second parses the result and compares
 * the message that comes back.
 */
#include "ekasa/model/soap_fault.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace nolta::EKasa {
namespace {

using namespace std::string_literals;

TEST(SoapFault, LooksLikeOneOfTheServers)
{
    EXPECT_EQ(soapFaultText(-1, "EKasa je offline"),
              R"(<env:Fault xmlns:env="http://www.w3.org/2003/05/soap-envelope")"
              R"( xmlns:ek="http://financnasprava.sk/ekasa/schema/v2" ek:EkasaErrorCode="-1">)"
              R"(<env:Code><env:Value>env:Sender</env:Value></env:Code>)"
              R"(<env:Reason><env:Text xml:lang="sk-SK">EKasa je offline</env:Text></env:Reason></env:Fault>)");
}

TEST(SoapFault, StaysReadableWhateverTheErrorPageHolds)
{
    const std::string page = "<!DOCTYPE html>\n<h1>502</h1><hr>&nbsp;]]></env:Text> Služba € 😀";
    const std::pair<std::string, std::string> cases[] = {
        {page, page},
        {"a\0b\x01\x1B\tc"s, "ab\tc"},
        {"Slu\x9E"
         "ba nem\xF4\x9E"
         "e<\xC5",
         "Sluba neme<"},                                               // Code page 1250, cut short.
        {"a\xC0\xBC\xED\xA0\x80\xEF\xBF\xBF\xF4\x90\x80\x80z", "az"},  // Overlong, surrogate, U+FFFF, too high.
    };
    for (const auto& [message, kept] : cases) {
        pugi::xml_document fault;
        // ASSERT ends the test here, as an unparsed document has no message to compare.
        ASSERT_TRUE(fault.load_string(soapFaultText(502, message).c_str())) << kept;
        EXPECT_EQ(fault.first_element_by_path("env:Fault/env:Reason/env:Text").child_value(), kept);
    }
}

}  // namespace
}  // namespace nolta::EKasa
