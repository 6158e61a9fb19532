#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace nolta::platform {
namespace {

using namespace std::string_literals;

TEST(CodePage, SlovakTextIsRightInAllThreeEncodings)
{
    const std::pair<CodePage, std::string> forms[] = {
        {CodePage::Utf8, "áäčďéíĺľňóôŕšťúýž ČĽŠŤŽ"},
        {CodePage::Cp1250, "\xE1\xE4\xE8\xEF\xE9\xED\xE5\xBE\xF2\xF3\xF4\xE0\x9A\x9D\xFA\xFD\x9E \xC8\xBC\x8A\x8D\x8E"},
        {CodePage::Cp852, "\xA0\x84\x9F\xD4\x82\xA1\x92\x96\xE5\xA2\x93\xEA\xE7\x9C\xA3\xEC\xA7 \xAC\x95\xE6\x9B\xA6"},
    };
    for (const auto& [from, source] : forms) {
        for (const auto& [to, expected] : forms)
            EXPECT_EQ(convertText(source, from, to), expected) << int(from) << " to " << int(to);
    }
    EXPECT_EQ("Účet"_cp1250, "\xDA\xE8\x65t");
}

TEST(CodePage, KeepsControlBytesAndColumns)
{
    EXPECT_EQ(convertText("\x1B!\0\x03"s, CodePage::Cp1250, CodePage::Cp852), "\x1B!\0\x03"s);
    EXPECT_EQ(convertText("5\x80|\x81|", CodePage::Cp1250, CodePage::Cp852), "5?|?|");  // The euro sign; no character.
    EXPECT_EQ(convertText("Ж|😀|\xC4|\xE2\x82", CodePage::Utf8, CodePage::Cp1250), "?|?|?|??");
}

}  // namespace
}  // namespace nolta::platform
