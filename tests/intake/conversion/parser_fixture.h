#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "foundation/text.h"
#include "intake/conversion/px2100_receipt_parser.h"
#include "support/sandbox.h"

namespace nolta::test {

/// The bytes of a job written in UTF-8, with "\n" for CR LF and "<ESC>" for ESC.
inline std::string jobBytes(std::string_view text)
{
    return utf8ToCp852(replaceAll(replaceAll(text, "\n", "\r\n"), "<ESC>", "\x1B"));
}

/// Printer bytes in the same notation, with "<b>" and "</b>" for emphasis and "<0D>" for other control bytes.
inline std::string readable(std::string_view bytes)
{
    std::string text;
    for (const char c : cp1250ToUtf8(cp852ToAnsi(bytes)))
        text += static_cast<unsigned char>(c) < ' ' ? fmt::format("<{:02X}>", static_cast<int>(c)) : std::string{c};
    for (const auto& [from, to] :
         {std::pair{"<0D><0A>", "\n"}, {"<1B>E<01>", "<b>"}, {"<1B>E0", "</b>"}, {"<1B>", "<ESC>"}})
        text = replaceAll(text, from, to);
    return text;
}

/// A parser whose configured printer sequences are the visible "[B]", "[H]", "[N]" and "[Z]".
class ParserTest : public testing::Test {
protected:
    struct Case {
        std::string_view job;
        std::string_view paper;
    };

    static constexpr std::string_view kIssueDate = "2026-03-05T14:07:33+01:00";

    ParserTest()
    {
        configuration.vatRates = {23, 19, 0, 5, 20, 10, 7};
        configuration.printer.sequences.boldFont = "5B,42,5D";
        configuration.printer.sequences.highFont = "5B,48,5D";
        configuration.printer.sequences.normalFont = "5B,4E,5D";
        configuration.printer.sequences.drawer = "5B,5A,5D";
    }

    [[nodiscard]] qm3100::dal::Px2100ReceiptParser parser() const
    {
        qm3100::dal::Px2100ReceiptParser configured;
        configured.applyConfiguration(configuration);
        return configured;
    }

    [[nodiscard]] qm3100::dal::Printout convert(std::string_view job, std::string_view ekasaText = "") const
    {
        return parser().convert(jobBytes(job), ekasaText, kIssueDate, tenders);
    }

    [[nodiscard]] std::string paper(std::string_view job) const { return readable(convert(job).text); }

    void expectPapers(std::initializer_list<Case> cases) const
    {
        for (const auto& [job, expected] : cases)
            EXPECT_EQ(paper(job), expected) << job;
    }

    Sandbox sandbox;
    Configuration& configuration = sandbox.config();
    qm3100::dal::Tenders tenders;
};

}  // namespace nolta::test
