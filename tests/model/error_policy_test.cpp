/*
 * Checks that operatorText() puts the loaded language's text for the code in place of the error's
 * own message and keeps the notes after it.
 */
#include "model/error_policy.h"

#include <gtest/gtest.h>

#include "foundation/lang.h"
#include "model/errors.h"
#include "support/sandbox.h"

namespace nolta::qm3100::bll {
namespace {

TEST(OperatorText, ATranslationKeepsTheNotesThatNameTheDocument)
{
    const test::Sandbox sandbox;
    sandbox.write("EN.lang", "[ERR]\r\n-1015=CHDU failed\r\n");
    Lang::loadLanguage("EN");

    // The message spans two lines, and both must give way.
    const FmException error(errc::kChduUnresolved, "Chyba\r\nCHDU");
    EXPECT_EQ(operatorText(error), "CHDU failed");
    EXPECT_EQ(operatorText(withNote(withNote(error, "Doklad 1"), "Overte to")), "CHDU failed\r\nDoklad 1\r\nOverte to");
}

}  // namespace
}  // namespace nolta::qm3100::bll
