/*
 * Checks the texts made from amounts and from JSON answers, and the completeness of the language
 * files. The first three tests compare finished strings with literal input. The last one gathers
 * keys from the sources and from both language files into a single set, and then looks every key
 * up in both files.
 */
#include <regex>
#include <set>

#include <gmock/gmock.h>

#include "foundation/ini_file.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "support/source_tree.h"
#include "ui/main_window/diagnostic_texts.h"
#include "ui/main_window/panel_texts.h"

namespace nolta::test {
namespace {

using namespace qm3100::ui;
using testing::EndsWith;
using testing::HasSubstr;

TEST(PanelTexts, AmountsHaveTwoDecimalsAndEightSignificantDigits)
{
    // Rounding to eight significant digits comes before the padding to two decimals: 1234567.891
    // becomes 1234567.9 and then 1234567.90. An amount with nine digits before the point turns to
    // an exponent, and -0.001 loses its sign along with its value.
    const std::pair<double, const char*> cases[] = {
        {12.5, "12.50"},
        {-3.2, "-3.20"},
        {-0.001, "0.00"},
        {123456.789, "123456.79"},
        {1234567.891, "1234567.90"},
        {-12345678.5, "-12345679.00"},
        {999999.999, "1000000.00"},
        {123456789, "1.2345679E+08"},
    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(formatAmount(amount, 2), text);
}

TEST(DiagnosticTexts, TheChduStateLeavesMissingValuesEmpty)
{
    // The suffix on the last literal applies to all the joined ones, so the whole expected text is
    // in code page 1250.
    EXPECT_EQ(chduStateText(R"({"lastReceipt":"7","chdu":{"version":"1.0","name":"A","type":"B","spaceFree":5}})"),
              "   *** Stav chráneného datového úložiska ***\r\n\r\nNázov: A    Typ: B    Verzia: 1.0\r\n\n"
              "Sériové číslo: \r\nCelková veľkosť: \r\nVoľná veľkosť:   5\r\nPosledný doklad: 7\r\n"
              "Posledná registrácia: \r\nPlatnosť certifikátu: \r\nChybný doklad: \r\nOffline doklady: \r\n"_cp1250);
}

TEST(DiagnosticTexts, ThePrinterStatusHasDetailsOnlyWhenItWasRead)
{
    const auto unread = realTimeStatusText(R"({"printerBusy":false,"readTimeout":true,"online":false})");
    EXPECT_EQ(unread.text, "[ Printer Status ]           \r\n\r\nPrinter Busy: false\r\nRead Timeout: true\r\n");
    EXPECT_FALSE(unread.isWarning);

    // The answer has no value for the cover, so its label stands alone, yet its line remains.
    const auto offline =
        realTimeStatusText(R"({"readTimeout":false,"online":false,"paperFeed":true,"DownloadMemFree":9})");
    EXPECT_THAT(offline.text, HasSubstr("Cover Open :\r\nPaper Feed:   true\r\n"));
    EXPECT_THAT(offline.text, EndsWith("DownloadMemFree: 9\r\n"));
    EXPECT_TRUE(offline.isWarning);
    // A busy printer is enough for a warning, even when the answer says nothing else.
    EXPECT_TRUE(realTimeStatusText(R"({"printerBusy":true})").isWarning);
}

std::set<std::string> keysInSources()
{
    // Finds only keys written as a literal first argument, as in translate("key") or
    // translated("key", ...). A key put together at run time is not seen.
    const std::regex call(R"re(translated?\(\s*"(\w+)"\s*[,)])re");
    std::set<std::string> keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceFile("src"))) {
        const std::string source = entry.is_regular_file() ? platform::readFile(platform::pathText(entry)).value() : "";
        for (std::sregex_iterator match(source.begin(), source.end(), call), end; match != end; ++match)
            keys.insert((*match)[1]);
    }
    return keys;
}

TEST(Languages, EachHasEveryKeyThatTheProgramOrTheOtherAsksFor)
{
    std::map<std::string, IniMap> languages;
    std::set<std::string> keys = keysInSources();
    // Guards against a pattern or folder that finds nothing, which would leave the sources
    // unchecked.
    ASSERT_TRUE(keys.contains("chduLowCapacity"));
    for (const char* name : {"SK.lang", "EN.lang"}) {
        languages[name] = IniFile(platform::pathText(builtFile(name))).map;
        for (const auto& [key, text] : languages[name]["TRANSLATION"])
            keys.insert(key);
    }
    // A second loop, because the set is complete only after both files have been read: a key found
    // only in EN.lang must be asked of SK.lang too.
    for (auto& [name, sections] : languages) {
        EXPECT_THAT(sections["ERR"], testing::IsEmpty()) << "An entry would hide the error's own, fuller text";
        for (const std::string& key : keys)
            EXPECT_TRUE(sections["TRANSLATION"].contains(key)) << name << " lacks " << key;
    }
}

}  // namespace
}  // namespace nolta::test
