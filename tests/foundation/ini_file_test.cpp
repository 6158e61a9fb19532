/*
 * Checks the reading, typed access and saving of INI files. Parsing fills a map of sections and
 * keys that the tests print back as sorted text, so one string shows both what was kept and in
 * which order.
 */
#include "foundation/ini_file.h"

#include <gtest/gtest.h>

#include "support/sandbox.h"

namespace nolta {
namespace {

TEST(IniFile, ReadsThePlainFormatAndWritesItSorted)
{
    IniFile file;
    // "early" and "lost" have no named section and are dropped, as are "no pair" and the section
    // without keys. A value starts after the first equals sign, so z is "a=b", and the later
    // z=second doesn't replace it. Reopening [B] adds to it. A semicolon starts an ordinary key,
    // and "[A] old" names a section "A old".
    file.parse(
        "early=1\n[B]\r\n  z=a=b \t\r\nk = v\n;x=1\nno pair\nz=second\n[]\nlost=1\n[Empty]\n[A] old\ny=\xE1\n[B]\n=e");
    EXPECT_EQ(iniText(file.map), "[A old]\ny=\xE1\n[B]\n=e\n;x=1\nk = v\nz=a=b\n");
}

TEST(IniFile, ReadsPastTheUtf8MarkThatSomeEditorsWrite)
{
    const std::pair<std::string, std::string> cases[] = {
        {"\xEF\xBB\xBF[A]\nk=\xC5\xBE\n", "[A]\nk=\x9E\n"},  // "ž" in UTF-8, and as the program holds it.
        {"\xEF\xBB\xBF[A]\nk=\x9E\n", "[A]\nk=\x9E\n"},      // No UTF-8 after all: every byte is kept.
        {"\xEF\xBB\xBF", ""},
    };
    for (const auto& [text, saved] : cases) {
        IniFile file;
        file.parse(text);
        EXPECT_EQ(iniText(file.map), saved) << text;
    }
}

TEST(IniFile, AValueThatIsNoNumberOfItsTypeGivesTheDefault)
{
    IniFile file;
    // A flag must be 0 or 1, so "2" gives the default. A number may have text after it: " 1x"
    // reads as 1. A number too large for the type, or a missing section, gives the default.
    file.parse("[S]\nword=yes\ntwo=2\nzero=0\ntail= 1x\nhuge=99999999999\n");
    EXPECT_TRUE(file.getBool("S", "word", true));
    EXPECT_FALSE(file.getBool("S", "two", false));
    EXPECT_FALSE(file.getBool("S", "zero", true));
    EXPECT_TRUE(file.getBool("S", "tail", false));
    EXPECT_EQ(file.getInt("S", "huge", 7), 7);
    EXPECT_EQ(file.getShort("T", "two", 7), 7);
}

TEST(IniFile, SaveSaysWhetherItWrote)
{
    const test::Sandbox sandbox;
    IniFile file(sandbox.path("style.ini"));
    setIniValue(file.map, "S", "flag", true);
    // The line break is saved as a space; otherwise reading the file again would open a section T.
    setIniValue(file.map, "S", "text", "one\n[T]");
    EXPECT_TRUE(file.save());
    EXPECT_EQ(sandbox.read("style.ini"), "[S]\nflag=1\ntext=one [T]\n");

    EXPECT_FALSE(IniFile().save());
    EXPECT_FALSE(IniFile(sandbox.path("missing/style.ini")).save());
}

}  // namespace
}  // namespace nolta
