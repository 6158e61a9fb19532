/*
 * Checks how error codes are classified and what ends up in the error log. Log entries travel
 * through a global locator, so logging works only while a log is provided there. The file tests
 * use a sandbox folder, and those that check dated lines also use a fake clock, which makes the
 * file content exact. The last test records entries in memory instead.
 */
#include <filesystem>

#include <gmock/gmock.h>

#include "foundation/errors.h"
#include "foundation/log.h"
#include "support/fake_clock.h"
#include "support/recorders.h"
#include "support/sandbox.h"

namespace nolta {
namespace {

TEST(Errors, TheCodeDecidesWhatHappensNext)
{
    // A code is a device error, fatal or neither, never both in these rows. The numbers don't form
    // plain ranges: -1104 is a device error between fatal neighbours' codes and -1007.
    const std::tuple<short, bool, bool> cases[] = {{-1007, true, false}, {-557, true, false},  {-1104, true, false},
                                                   {-1101, false, true}, {-1103, false, true}, {-510, false, false},
                                                   {-999, false, false}};
    for (const auto& [code, isDeviceError, isFatal] : cases) {
        EXPECT_EQ(FmException(code, "").isDeviceError(), isDeviceError) << code;
        EXPECT_EQ(FmException(code, "").isFatal(), isFatal) << code;
    }
}

TEST(Log, AppendsADatedLineWhileItIsInstalled)
{
    const test::Sandbox sandbox;
    const test::FakeClock clock("2024-01-02T03:04:05");
    FileLog log(sandbox.path("errorLog.txt"));

    LogLocator::provide(&log);
    logError(FmException(-1006, "x"));
    // An exception without a code of its own is logged as -999.
    logError(std::out_of_range("y"));
    // Taking the log out before it leaves scope keeps the locator from pointing at a destroyed
    // object. The entry after this is dropped without an error.
    LogLocator::provide(nullptr);
    logError(FmException(-1, "lost"));

    EXPECT_EQ(sandbox.read("errorLog.txt"),
              "2024.01.02 03:04:05 :\tErrNo: -1006\tx\r\n"
              "2024.01.02 03:04:05 :\tErrNo: -999\ty\r\n");
    // Logging is called while other errors are handled, so a file that can't be opened must not
    // raise a new one.
    EXPECT_NO_THROW(FileLog(sandbox.path("missing/errorLog.txt")).log(-1, "x"));
}

TEST(Log, WritesNothingThroughALink)
{
    const test::Sandbox sandbox;
    sandbox.write("elsewhere", "kept");
    // A symbolic link stands where the log file should be. Appending through it would change the
    // file it points to.
    std::filesystem::create_symlink(sandbox.folder() / "elsewhere", sandbox.folder() / "errorLog.txt");
    FileLog(sandbox.path("errorLog.txt")).log(-1, "planted");
    EXPECT_EQ(sandbox.read("elsewhere"), "kept");
}

TEST(Log, EachEntryIsOneLine)
{
    const test::Sandbox sandbox;
    const test::FakeClock clock("2024-01-02T03:04:05");
    FileLog log(sandbox.path("errorLog.txt"));
    // Line breaks at the end are dropped and inner ones become " / ", with a CR and LF pair
    // counting as one break. Without this, one message would look like several entries.
    log.log(-1, "Doklad 7 platí,\r\nale chýba.\r\n");
    log.log(-2, "database is locked\nno such table\rend");

    EXPECT_EQ(sandbox.read("errorLog.txt"),
              "2024.01.02 03:04:05 :\tErrNo: -1\tDoklad 7 platí, / ale chýba.\r\n"
              "2024.01.02 03:04:05 :\tErrNo: -2\tdatabase is locked / no such table / end\r\n");
}

TEST(Log, ARefusedAppendIsLoggedOnceForEachFile)
{
    const test::RecordingLog log;
    const std::error_code reason = std::make_error_code(std::errc::no_space_on_device);
    // Three rounds over two paths make six refusals, but just the first for each path is logged.
    for (int sale = 0; sale < 3; ++sale) {
        for (const char* path : {"/till/debug.txt", "/till/fmerr.bin"})
            logRefusedAppend("Debug file", path, reason);
    }
    EXPECT_THAT(log.entries.all(),
                testing::ElementsAre(test::Coded{-1104, "Debug file: '/till/debug.txt': No space left on device"},
                                     test::Coded{-1104, "Debug file: '/till/fmerr.bin': No space left on device"}));
}

}  // namespace
}  // namespace nolta
