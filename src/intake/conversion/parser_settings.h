#pragma once

#include <map>
#include <string>
#include <string_view>

#include "settings/configuration.h"

namespace nolta::qm3100::dal {

/// The part of the configuration that shapes a printout, with its texts ready for the printer.
struct ParserSettings {
    VatRates vatRates = {20, 10, 0, 0, 0, 0, 0};
    int lineWidth = 40;
    int sumLineWidth = 32;
    std::string sumText = "Suma celkom:";
    std::string header;
    std::string footer;
    std::map<char, std::string> codeMap;      ///< The printer bytes of ^B, ^H, ^N and ^Z.
    std::map<int, std::string> tenderLabels;  ///< By the tender's digit, '1' upwards.
    int roundingTender = 1;                   ///< The number of the tender whose amount is rounded.
    bool calcCash = true;                     ///< That tender pays whatever the others leave.
    bool testMode = false;

    static ParserSettings from(const Configuration& configuration);

    /// The bytes configured for a caret letter; none for a letter without any.
    [[nodiscard]] std::string_view code(char letter) const;

    /// The label of a tender, by its number. A tender without a label of its own borrows the first one's.
    [[nodiscard]] std::string tenderLabel(int tender) const;

    [[nodiscard]] std::string_view textUnlessTestMode(std::string_view text) const;
};

}  // namespace nolta::qm3100::dal
