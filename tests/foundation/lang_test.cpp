/*
 * Checks the loading of language files, the lookup of captions and error texts, and the notice
 * given to windows after a change. The current language is shared by the whole program, so a test
 * loads its own file from a sandbox before it looks anything up. A language that can't be loaded
 * leaves the previous one in force.
 */
#include "foundation/lang.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "platform/code_page.h"
#include "support/recorders.h"
#include "support/sandbox.h"

namespace nolta::Lang {
namespace {

using testing::HasSubstr;

// Has what the observer needs of a window: a translateCaptions method, called after a language is
// loaded.
struct Window {
    void translateCaptions() { caption = translate("ok", "default"); }
    std::string caption;
};

TEST(Lang, LoadingReplacesAllTextsAndTellsTheWindows)
{
    const test::Sandbox sandbox;
    sandbox.write("EN.lang", "[TRANSLATION]\nok=Fine\nempty=\n");
    sandbox.write("SK.old.lang", "[TRANSLATION]\nother=Iny\n");
    // Creates a folder whose name ends in .lang, which must not be listed as a language.
    sandbox.write("folder.lang/file", "");
    EXPECT_THAT(languages(), testing::ElementsAre("EN", "SK.old"));

    Window window;
    const auto observer = std::make_shared<InitLangObserver<Window>>(window);
    addObserver(observer);
    loadLanguage("EN");
    // There is no DE file, so EN remains current with its texts.
    loadLanguage("DE");
    EXPECT_EQ(currentLanguage(), "EN");
    EXPECT_EQ(window.caption, "Fine");
    // A text that is present but empty counts as a translation; the default is for missing keys.
    EXPECT_EQ(translate("empty", "default"), "");

    loadLanguage("SK.old");
    // SK.old has no "ok", so the default returns. The text from EN must not linger.
    EXPECT_EQ(window.caption, "default");
}

TEST(Lang, ReadsPastTheUtf8MarkAndNeverWaitsForAFileThatIsNone)
{
    const test::Sandbox sandbox;
    const test::RecordingLog log;
    sandbox.write("EN.lang", "\xEF\xBB\xBF[TRANSLATION]\nok=Výborne\n");
    loadLanguage("EN");
    EXPECT_EQ(translate("ok", "default"), "Výborne"_cp1250);

    // Opening a FIFO to read normally waits for a writer, and /dev/zero never ends, so reading
    // either like a file would hang. Both are refused with a log entry, and EN stays loaded.
    ASSERT_EQ(::mkfifo((sandbox.folder() / "DE.lang").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", sandbox.folder() / "CZ.lang");
    loadLanguage("DE");
    loadLanguage("CZ");
    EXPECT_EQ(translate("ok", "default"), "Výborne"_cp1250);
    EXPECT_THAT(log.entries.all(), testing::ElementsAre(testing::Field(&test::Coded::text, HasSubstr("DE.lang")),
                                                        testing::Field(&test::Coded::text, HasSubstr("CZ.lang"))));
}

TEST(Lang, ErrorTextsFollowAliases)
{
    const test::Sandbox sandbox;
    // A text that is itself a code refers to that code's text: -3 leads to -2 and on to -1, with
    // the "-9" ignored. "-1 word" is ordinary text. The circle of -5 and -6, a lone minus and a
    // number too large give an empty text instead of an endless search.
    sandbox.write("EN.lang", "[ERR]\n-1=Text\n-2=-1\n-3=-2-9\n-4=-1 word\n-5=-6\n-6=-5\n-7=-\n-8=99999999999\n");
    loadLanguage("EN");
    const std::pair<short, const char*> cases[] = {{-1, "Text"}, {-2, "Text"}, {-3, "Text"}, {-4, "-1 word"},
                                                   {-5, ""},     {-7, ""},     {-8, ""},     {-9, ""}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(errorText(code), text) << code;
}

}  // namespace
}  // namespace nolta::Lang
