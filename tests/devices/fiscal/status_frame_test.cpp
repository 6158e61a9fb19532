/*
 * Checks the five-byte status frame, "FS", two status bytes and 0xAA, in both directions: decoding
 * a printer's frame and building one for the POS.
 */
#include "devices/fiscal/status_frame.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace nolta::qm3100::dal {
namespace {

using namespace std::string_literals;
using enum be::PrinterStatus;

TEST(StatusFrame, ReportsTheGravestOfItsBits)
{
    // Each row has cleared the bit that decided the row before.
    const std::pair<std::string, int> cases[] = {
        {"\xFF\xFF", 10}, {"\xDF\xFF", 9}, {"\xDF\x7F", 8}, {"\xDE\x7F", 7}, {"\xD6\x7F", 6},
        {"\xC6\x7F", 5},  {"\xC6\x3F", 4}, {"\xC6\x1F", 3}, {"\x46\x1F", 1}, {"\x06\x1F", 2},
        {"\x02\x1F", 0},  {"\0\x1F"s, 14}, {"\0\0"s, 13},
    };
    for (const auto& [bytes, code] : cases)
        EXPECT_EQ(static_cast<int>(decodeStatusFrame("FS" + bytes + '\xAA')), code);
}

TEST(StatusFrame, ThatIsDamagedIsNeverReady)
{
    // In turn: a wrong first letter, a wrong second letter, a wrong end byte, no end byte and
    // nothing at all.
    for (const std::string& frame : {"GS\0\0\xAA"s, "FT\0\0\xAA"s, "FS\0\0\xAB"s, "FS\0\0"s, ""s})
        EXPECT_EQ(decodeStatusFrame(frame), CommunicationError);
}

TEST(StatusFrame, ForThePosKnowsThreeStates)
{
    EXPECT_EQ(statusFrameFor(Ready), "FS\0\0\xAA"s);
    EXPECT_EQ(statusFrameFor(Busy), "FS\x10\0\xAA"s);
    EXPECT_EQ(statusFrameFor(VaultNotOpen), "FS\x08\0\xAA"s);
}

}  // namespace
}  // namespace nolta::qm3100::dal
