/*
 * Tests how settings are read from config.ini, with the header and the footer in files of their
 * own, and how they are written back. Most tests put a text in the sandbox's folder, load it, look
 * at the fields of the shared configuration, then save and look at the files again. Several damage
 * or block a file first, and expect the problem to be named and the old content kept. Text in the
 * configuration is in code page 1250, while plain literals here are UTF-8, hence the conversions
 * before comparing. The last two tests touch no file and look at what the printer is given.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ini_file.h"
#include "platform/code_page.h"
#include "settings/configuration.h"
#include "settings/file_config_storage.h"
#include "settings/stored_secret.h"
#include "support/file_size_limit.h"
#include "support/ordinary_user.h"
#include "support/recorders.h"
#include "support/sandbox.h"

namespace nolta {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// Each test gets a fresh sandbox. `config` refers to the configuration inside it, so it must stay
// declared after `sandbox`, since members are initialized in the order of declaration.
class Settings : public testing::Test {
protected:
    // Replaces the whole config.ini, so nothing from an earlier call in the same test is left in
    // the file. A failed ASSERT here ends just this helper; the test that called it runs on with
    // whatever was loaded.
    void load(const std::string& text)
    {
        sandbox.write("config.ini", text);
        ASSERT_TRUE(sandbox.reloadConfig());
    }

    test::Sandbox sandbox;
    Configuration& config = sandbox.config();
};

TEST_F(Settings, WithoutAFileTheDefaultsHoldAndASaveIsPrivate)
{
    // A missing file makes load() return false, yet the configuration stays usable with its
    // defaults and, unlike after an unreadable file, may be saved.
    EXPECT_FALSE(config.load());
    EXPECT_THAT(config.vatRates, ElementsAre(23, 19, 0, 0, 20, 10, 0));
    EXPECT_EQ(config.printerConfig(), nullptr);
    EXPECT_EQ(config.listenerConfig(), &config.timerListener);
    EXPECT_EQ(config.paths.inputPath, sandbox.path("blocek.txt"));
    EXPECT_FALSE(config.users[2].ekasa);

    ASSERT_TRUE(config.save());
    EXPECT_EQ(sandbox.read("footer"), "0x0D,0x1D,0x56,0x42,0x00");
    EXPECT_EQ(std::filesystem::status(sandbox.folder() / "config.ini").permissions(), std::filesystem::perms(0600));
    // These keys can be read from the file but are not written back, so a save must not make them
    // appear.
    for (const char* readOnlyKey : {"secretKey", "caFile", "apiUrl"})
        EXPECT_THAT(sandbox.read("config.ini"), Not(HasSubstr(readOnlyKey)));
}

// One text breaks many rules at once, and each expectation below shows what becomes of one entry:
// it is limited, replaced by the default, or ignored.
TEST_F(Settings, LoadingEnforcesItsRules)
{
    load(
        "[CONFIG]\nDPH1=150\nDPH3=20\nDPH_NEW2=abc\n[GENERAL]\nroundUse=0\n[DUR2100]\ntender0=\ntender8=\n"
        "[EET]\nresponseTimeout=1999\n[PATHS]\ninfoPath=/info\\\noutPath=\ndebugPath=/elsewhere\n"
        "[LISTENER]\ntype=2\n[LISTENER:TCP_PEERS]\nAddress0=a\nAllowed0=0\nAddress1=a\nAddress3=b\n");
    // DPH1=150 is cut to 99. DPH3=20 has no effect: the third rate stays 0, though DPH4 can be
    // set, as a later test shows.
    EXPECT_THAT(config.vatRates, ElementsAre(99, 19, 0, 0, 20, 10, 0));
    EXPECT_THAT(config.newVatRates, ElementsAre(23, 19, 5));
    // roundUse=0 is overruled, so rounding stays on.
    EXPECT_TRUE(config.roundUse);
    // An empty label is accepted for tender 0, but tender 8 falls back to its default text.
    EXPECT_EQ(config.tender[0], "");
    EXPECT_EQ(config.tender[8], "Zaokrúhlenie:"_cp1250);
    // 1999 is not raised to some nearest limit but gives way to 4000.
    EXPECT_EQ(config.eet.responseTimeout(), 4000);
    // The backslash at the end is dropped. An empty outPath stays empty, and debugPath does not
    // move errPath away from the sandbox's folder.
    EXPECT_EQ(config.paths.infoPath, "/info");
    EXPECT_EQ(config.paths.outPath, "");
    EXPECT_EQ(config.paths.errPath, sandbox.folder());
    EXPECT_EQ(config.listenerConfig(), nullptr);

    ASSERT_TRUE(config.save());
    // Address1 repeats "a", and Address3 comes after a gap at 2, so neither is kept. Including the
    // next section's name in the expected text proves that nothing follows the first peer.
    EXPECT_THAT(sandbox.read("config.ini"), HasSubstr("[LISTENER:TCP_PEERS]\nAddress0=a\nAllowed0=0\n[MESSAGES]"));
}

TEST_F(Settings, UnknownKeysSlovakTextAndPasswordsSurviveASave)
{
    load(
        "[DUR2100]\nsumStr=Súčet:\n[OWN]\nkľúč=žltý\n[RDM]\nenabled=1\n[PRINTER]\ncomFlowRts=0\ncomFlowDtr=1\n"_cp1250);
    config.eet.password = "Dlhé heslo 123"_cp1250;
    // The line break could not stand in one INI value, and "0x1B" looks like a control code; both
    // must come back unchanged as text.
    config.header = "Riadok\r\n0x1B";
    ASSERT_TRUE(config.save());
    EXPECT_THAT(sandbox.read("config.ini"), HasSubstr("[OWN]\nkľúč=žltý\n"_cp1250));
    EXPECT_THAT(sandbox.read("config.ini"), Not(HasSubstr("heslo")));

    ASSERT_TRUE(sandbox.reloadConfig());
    EXPECT_EQ(config.sumStr, "Súčet:"_cp1250);
    EXPECT_EQ(config.eet.password, "Dlhé heslo 123"_cp1250);
    EXPECT_EQ(config.header, "Riadok\r\n0x1B");
    // comFlowRts=0 with comFlowDtr=1 is read as one handshake choice, DtrDsr.
    EXPECT_EQ(config.serial.handshake, Handshake::DtrDsr);
    EXPECT_TRUE(config.rdm.enabled);
}

// The key and the password stand in different sections of one file, so the password can be decoded
// only with the key from that same load.
TEST_F(Settings, PasswordsAreStoredUnderTheConfiguredKey)
{
    load("[GENERAL]\nsecretKey=1,2,3,4,5,6,7,8\n[EMAIL]\npass=Yi5kLg==\n");  // "b.d."
    EXPECT_EQ(config.email.pass, "ab");
    // Equal input must give different stored text each time. Comparing two stored forms therefore
    // does not tell whether a password has changed; decode them first.
    EXPECT_NE(encodeStoredSecret("long password", ""), encodeStoredSecret("long password", ""));
}

TEST_F(Settings, ASaveThatFailsIsLoggedAndLeavesTheOldFile)
{
    test::RecordingLog log;
    load("[GENERAL]\nlang=EN\n");
    {
        // The full settings take more than 500 bytes, so writing breaks off midway. The block ends
        // the limit before the test goes on to write files of its own.
        const test::FileSizeLimit limit(500);
        EXPECT_FALSE(config.save());
    }
    EXPECT_EQ(sandbox.read("config.ini"), "[GENERAL]\nlang=EN\n");
    // take() also empties the log, so the check after the next failed save sees that save's entry
    // alone.
    EXPECT_THAT(log.entries.take(),
                ElementsAre(testing::Field(&test::Coded::text, HasSubstr("config.ini sa nepodarilo uložiť"_cp1250))));

    // Names for its new content that another account made while the folder was open to it.
    for (int i = 1; i <= 1000; ++i)
        sandbox.write(".config.ini." + std::to_string(::getpid()) + "-" + std::to_string(i) + ".tmp", "planted");
    // With all thousand names taken, the save has to give up instead of writing into a file it did
    // not create.
    EXPECT_FALSE(config.save());
    EXPECT_EQ(sandbox.read("config.ini"), "[GENERAL]\nlang=EN\n");
    EXPECT_EQ(sandbox.read(".config.ini." + std::to_string(::getpid()) + "-1.tmp"), "planted");
    EXPECT_THAT(log.entries.take(), ElementsAre(testing::Field(&test::Coded::text, HasSubstr("dočasné názvy"_cp1250))));

    // The same for the header or the footer leaves the settings as they were, and a header that was new its old text.
    namespace fs = std::filesystem;
    // Frees the names for config.ini again, so that in the first round below the footer alone is
    // what blocks the save.
    for (int i = 1; i <= 1000; ++i)
        fs::remove(sandbox.folder() / (".config.ini." + std::to_string(::getpid()) + "-" + std::to_string(i) + ".tmp"));
    sandbox.write("header", "Obchod");
    // A save covers several files and must take effect as a whole. Whichever file fails, the
    // header has its old text again, config.ini is unchanged, and no footer is left where none was
    // before.
    for (const char* blocked : {"footer", "config.ini"}) {
        SCOPED_TRACE(blocked);
        const std::string planted = "." + std::string(blocked) + "." + std::to_string(::getpid()) + "-";
        for (int i = 1; i <= 1000; ++i)
            sandbox.write(planted + std::to_string(i) + ".tmp", "planted");
        config.lang = "SK";
        config.header = "Iný obchod"_cp1250;
        EXPECT_FALSE(config.save());
        EXPECT_THAT(config.storage->saveFailure(), HasSubstr(blocked));
        EXPECT_EQ(sandbox.read("config.ini"), "[GENERAL]\nlang=EN\n");
        EXPECT_EQ(sandbox.read("header"), "Obchod");
        EXPECT_FALSE(sandbox.exists("footer"));
        // Without this the footer would still be blocked in the round meant for config.ini, and
        // saveFailure() would name the wrong file.
        for (int i = 1; i <= 1000; ++i)
            fs::remove(sandbox.folder() / (planted + std::to_string(i) + ".tmp"));
    }
}

TEST_F(Settings, AFileThatCannotBeReadWholeIsNamedWithItsCauseAndNotReplaced)
{
    namespace fs = std::filesystem;
    const fs::path file = sandbox.folder() / "config.ini";
    // The length is given because the constructor would otherwise stop at the first zero byte: 10
    // + 8 characters for the two lines, and 3 zero bytes, make 21.
    const std::string zeroed("[GENERAL]\nlang=EN\n\0\0\0", 21);
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* cause;
        std::optional<std::string> kept;  ///< What a save must leave; none for a file that cannot be read.
    };
    const Case cases[] = {
        {"a folder in its place", [&] { fs::create_directory(file); }, "na jeho mieste je priečinok", std::nullopt},
        {"no right to read it",
         [&] {
             sandbox.write("config.ini", "[GENERAL]\nlang=EN\n");
             fs::permissions(file, fs::perms::none);
         },
         "program nemá právo ho čítať", std::nullopt},
        {"cut in a line", [&] { sandbox.write("config.ini", "[GENERAL]\nlang=EN\n[PRINTER]\ntcpHo"); },
         "končí uprostred riadka \"tcpHo\"", "[GENERAL]\nlang=EN\n[PRINTER]\ntcpHo"},
        {"cut in a section's name", [&] { sandbox.write("config.ini", "[GENERAL]\nlang=EN\n[PRIN"); },
         "končí uprostred riadka \"[PRIN\"", "[GENERAL]\nlang=EN\n[PRIN"},
        {"zero bytes after a crash", [&] { sandbox.write("config.ini", zeroed); }, "obsahuje nulové bajty", zeroed},
        // Neither of these may hold the start up: one waits for a writer, the other never ends.
        {"a pipe in its place", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "rúra alebo zariadenie",
         std::nullopt},
        {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", file); }, "rúra alebo zariadenie",
         std::nullopt},
        {"larger than any settings",
         [&] {
             sandbox.write("config.ini", "[GENERAL]\nlang=EN\n");
             // Growing the file fills it with zero bytes, yet the cause expected is the size and
             // not the zero bytes, so the size has to be judged first.
             fs::resize_file(file, IniFile::kMostBytes + 1);
         },
         "je väčší ako 16 MB", std::nullopt},
    };
    // The account that runs the till may look into its folder, but root could read any file.
    fs::permissions(sandbox.folder(), fs::perms(0755));
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // What the last case left may be a folder, a pipe or a link. For a link, this removes the
        // link and not the device it leads to.
        fs::remove_all(file);
        each.damage();
        const test::RecordingLog log;
        {
            // Covers just the load and the save; the checks below read the file again with the
            // test's own rights.
            const test::OrdinaryFileUser cashier;
            EXPECT_FALSE(config.load());
            // The save is refused because the load before it failed. Otherwise defaults would
            // overwrite settings that someone may still rescue.
            EXPECT_FALSE(config.save());
        }
        const std::string problem =
            platform::convertText(configurationProblem(), platform::CodePage::Cp1250, platform::CodePage::Utf8);
        EXPECT_THAT(problem, HasSubstr("Súbor " + file.native()));
        EXPECT_THAT(problem, HasSubstr(each.cause));
        EXPECT_THAT(problem, HasSubstr("neprepíše"));
        EXPECT_EQ(log.entries.all().size(), 2) << "The cause at the start, and the refused save";
        if (each.kept) {
            EXPECT_EQ(sandbox.read("config.ini"), *each.kept);
            EXPECT_EQ(config.lang, "EN") << "What could be read counts";
        }
    }

    fs::remove_all(file);
    // A missing line break at the end is no sign of a cut: "lang=EN" is complete, while "tcpHo"
    // above has no equals sign. This load also clears the earlier problem and permits saving
    // again.
    sandbox.write("config.ini", "[GENERAL]\nlang=EN");  // As an editor may leave it.
    ASSERT_TRUE(config.load());
    EXPECT_EQ(configurationProblem(), "");
    EXPECT_TRUE(config.save());
}

// Differs from an unreadable config.ini: the load and the save both succeed, and just the file in
// question is left out of the save.
TEST_F(Settings, AHeaderOrFooterThatCannotBeReadIsNamedAndLeftAsItStands)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> plant;
        const char* cause;
    };
    const Case cases[] = {
        {"a pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "na jeho mieste je rúra alebo zariadenie"},
        {"a device", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
         "na jeho mieste je rúra alebo zariadenie"},
        {"larger than the bound",
         [](const fs::path& file) {
             std::ofstream(file) << "Obchod";
             fs::resize_file(file, IniFile::kMostBytes + 1);
         },
         "je väčší ako 16 MB"},
    };
    for (const char* name : {"header", "footer"}) {
        for (const Case& each : cases) {
            SCOPED_TRACE(std::string(name) + ", " + each.what);
            const fs::path file = sandbox.folder() / name;
            fs::remove_all(file);
            each.plant(file);
            const test::RecordingLog log;
            load("[GENERAL]\nlang=EN\n");  // The settings themselves are read whole.
            const std::string problem =
                platform::convertText(configurationProblem(), platform::CodePage::Cp1250, platform::CodePage::Utf8);
            EXPECT_THAT(problem, HasSubstr("Súbor " + file.native() + " sa nedá prečítať: " + each.cause));
            EXPECT_THAT(problem, HasSubstr("neprepíše"));
            EXPECT_THAT(log.entries.all(), ElementsAre(testing::Field(&test::Coded::text, HasSubstr(file.native()))));

            EXPECT_TRUE(config.save());
            // A replacement would be a small regular file; the default footer, for one, has 24
            // characters. symlink_status() looks at the link itself, and the size is asked for
            // only when the file is regular, as a pipe has none. The oversized file is regular
            // too, but far above 100 bytes.
            EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(file)) && fs::file_size(file) < 100)
                << "What stood there was replaced";
            // Otherwise an unreadable header would still be there in the footer's rounds and add a
            // problem of its own.
            fs::remove_all(file);
        }
    }
}

TEST_F(Settings, AFileReachedThroughALinkIsReadAndSavedWhereItLeads)
{
    namespace fs = std::filesystem;
    sandbox.write("shared/config.ini", "[GENERAL]\nlang=EN\n");
    sandbox.write("shared/footer", "0x0D");
    // Wider rights than a save grants, so that the last check proves the save narrowed them on the
    // file behind the link.
    fs::permissions(sandbox.folder() / "shared/config.ini", fs::perms(0644));
    for (const char* name : {"config.ini", "footer"})
        fs::create_symlink(sandbox.folder() / "shared" / name, sandbox.folder() / name);
    ASSERT_TRUE(sandbox.reloadConfig());
    EXPECT_EQ(config.lang, "EN");

    config.lang = "SK";
    config.footer = "0x0A";
    ASSERT_TRUE(config.save());
    // Renaming a new file over the link's own path would replace the link and leave the shared
    // file outdated, so the save has to find the target first.
    for (const char* name : {"config.ini", "footer"})
        EXPECT_TRUE(fs::is_symlink(sandbox.folder() / name)) << name;
    EXPECT_THAT(sandbox.read("shared/config.ini"), HasSubstr("lang=SK"));
    EXPECT_EQ(sandbox.read("shared/footer"), "0x0A");
    EXPECT_EQ(fs::status(sandbox.folder() / "shared/config.ini").permissions(), fs::perms(0600))
        << "It holds passwords";
}

TEST_F(Settings, AFileThatAnEditorSavedInUtf8WithItsMarkLosesNoSetting)
{
    const std::string mark = "\xEF\xBB\xBF";
    // The mark sits directly before the first section's name. Taken as part of that name, it would
    // cost the whole section, so each of the two sections has a turn at being first.
    for (const std::string first : {"[PRINTER]\ntype=1\n[CONFIG]\nDPH4=5\n", "[CONFIG]\nDPH4=5\n[PRINTER]\ntype=1\n"}) {
        SCOPED_TRACE(first);
        load(mark + first + "[DUR2100]\nsumStr=Súčet:\n");
        for (int run = 0; run < 2; ++run) {  // As read, and as read again after a save.
            EXPECT_EQ(config.printerType, PrinterType::Tcp);
            EXPECT_EQ(config.vatRates[3], 5);
            EXPECT_EQ(config.sumStr, "Súčet:"_cp1250);
            ASSERT_TRUE(config.save());
            ASSERT_TRUE(sandbox.reloadConfig());
        }
        // The saved file has no mark any more, and its sections follow the program's order, even
        // where [PRINTER] came first in the text.
        EXPECT_THAT(sandbox.read("config.ini"), testing::StartsWith("[CONFIG]\n"));
    }
}

// Values out of range are not moved to the nearest limit, as DPH1 is, but replaced by the default:
// a quantityPrecision of 10 becomes 3, not 9. The second load shows that the outermost values 0, 4
// and 9 are accepted.
TEST_F(Settings, AValueThatIsNoneOfItsChoicesGivesWayToTheDefault)
{
    load("[PRINTER]\ndrawerType=9\n[GENERAL]\npricePrecision=-1\nquantityPrecision=10\nroundTendreIdx=10\n");
    EXPECT_EQ(config.printer.drawerType, 0);
    EXPECT_EQ(config.pricePrecision, 2);
    EXPECT_EQ(config.quantityPrecision, 3);
    EXPECT_EQ(config.roundTendreIdx, 0);
    ASSERT_TRUE(config.save());
    // The save writes the value in use, so the invalid 9 is gone from the file as well.
    EXPECT_THAT(sandbox.read("config.ini"), HasSubstr("drawerType=0\n"));

    load("[PRINTER]\ndrawerType=4\n[GENERAL]\npricePrecision=0\nquantityPrecision=9\nroundTendreIdx=9\n");
    EXPECT_EQ(config.printer.drawerType, 4);
    EXPECT_EQ(config.pricePrecision, 0);
    EXPECT_EQ(config.quantityPrecision, 9);
    EXPECT_EQ(config.roundTendreIdx, 9);
}

TEST_F(Settings, ThreadsMaySaveAtOnce)
{
    config.lang = "EN";
    {
        const auto save = [&] { EXPECT_TRUE(config.save()); };
        // Leaving the block joins the threads, so all three saves are done before the reload.
        // `save` is declared first because the threads use it until then.
        const std::jthread threads[] = {std::jthread(save), std::jthread(save), std::jthread(save)};
    }
    ASSERT_TRUE(sandbox.reloadConfig());
    EXPECT_EQ(config.lang, "EN");
}

TEST_F(Settings, TenderLabelsAreReadyForThePrinter)
{
    config.tender[9] = std::string(25, 'x');
    // Labels are keyed by character, starting at '1' for index 0, so index 9 gets ':', the
    // character after '9'. The text is converted for the printer: ť is 0x9C in code page 852, but
    // 0x9D in 1250. Labels are cut to 20 characters.
    EXPECT_EQ(config.tenderLabels().at('1'), "Hotovos\x9C:");
    EXPECT_EQ(config.tenderLabels().at(':'), std::string(20, 'x'));
}

// Two comparisons are told apart: equality covers the settings of the link, such as the baud rate,
// while sameTarget() asks whether both lead to the same printer.
TEST_F(Settings, OnlyWhatConcernsTheLinkMakesPrinterSettingsDiffer)
{
    config.printerType = PrinterType::Serial;
    // This must be a snapshot that later changes to `config` do not reach, or the comparisons
    // below would compare equal things.
    const auto serial = config.printerConfig();
    config.printer.drawerType = 2;
    config.printer.sequences.cut = "0x00";
    EXPECT_TRUE(*serial == *config.printerConfig()->clone());

    config.serial.baud = 9600;
    EXPECT_FALSE(*serial == *config.printerConfig());
    // Another baud rate changes the link but not the device at its end. Another printer type or
    // TCP port, as below, means another target.
    EXPECT_TRUE(serial->sameTarget(*config.printerConfig()));

    config.printerType = PrinterType::Tcp;
    const auto tcp = config.printerConfig();
    EXPECT_FALSE(*serial == *tcp);
    EXPECT_FALSE(serial->sameTarget(*tcp));
    config.tcp.tcpPort = 1;
    EXPECT_FALSE(tcp->sameTarget(*config.printerConfig()));
}

}  // namespace
}  // namespace nolta
