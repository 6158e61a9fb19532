/*
 * Copies what shapes a printout out of the configuration, decoding the sum text, header, footer
 * and printer sequences once, so that the lookups below only have to find an entry. Both lookups
 * have an answer for a missing one.
 */
#include "intake/conversion/parser_settings.h"

#include "foundation/bytes.h"
#include "foundation/text.h"
#include "intake/conversion/hex_escapes.h"

namespace nolta::qm3100::dal {

ParserSettings ParserSettings::from(const Configuration& configuration)
{
    constexpr std::size_t kMaxSumTextSize = 30;

    ParserSettings settings;
    settings.vatRates = configuration.vatRates;
    settings.lineWidth = configuration.outWidth;
    settings.sumLineWidth = configuration.sumOutWidth;
    // An empty text keeps the default of `sumText`. The cut comes before the conversion, so it
    // counts bytes of the ANSI text.
    if (!configuration.sumStr.empty())
        settings.sumText = ansiToCp852(configuration.sumStr.substr(0, kMaxSumTextSize));
    settings.header = parseHexEscapes(configuration.header);
    settings.footer = parseHexEscapes(configuration.footer);
    settings.codeMap = {
        {'B', parseHexByteList(configuration.printer.sequences.boldFont)},
        {'H', parseHexByteList(configuration.printer.sequences.highFont)},
        {'N', parseHexByteList(configuration.printer.sequences.normalFont)},
        {'Z', parseHexByteList(configuration.printer.sequences.drawer)},
    };
    settings.tenderLabels = configuration.tenderLabels();
    // The configuration counts tenders from 0, the settings from 1.
    settings.roundingTender = configuration.roundTendreIdx + 1;
    settings.calcCash = configuration.calcCash;
    settings.testMode = configuration.printer.test;
    return settings;
}

std::string_view ParserSettings::code(char letter) const
{
    const auto entry = codeMap.find(letter);
    // The view points into `codeMap`, so it must not outlive these settings or a change to them.
    return entry == codeMap.end() ? std::string_view() : entry->second;
}

std::string ParserSettings::tenderLabel(int tender) const
{
    if (tenderLabels.empty())
        return utf8ToCp852("Hotovosť");
    // The keys are digit characters: tender 2 is looked up as '2'. An empty map has returned
    // above, so `begin()` has an entry.
    const auto entry = tenderLabels.find('0' + tender);
    return (entry == tenderLabels.end() ? tenderLabels.begin() : entry)->second;
}

std::string_view ParserSettings::textUnlessTestMode(std::string_view text) const
{
    return testMode ? std::string_view() : text;
}

}  // namespace nolta::qm3100::dal
