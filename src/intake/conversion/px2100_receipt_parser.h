#pragma once

#include <string>
#include <string_view>

#include "intake/conversion/parser_settings.h"
#include "intake/conversion/printout.h"

namespace nolta::qm3100::dal {

/// Turns text in the job language into the bytes that a PX2100-family printer prints. Everything that goes in and
/// comes out is in code page 852.
///
/// A conversion changes nothing in the parser, so a document can be tried first and converted again later.
class Px2100ReceiptParser {
public:
    /// Takes a copy of all that shapes a printout. Call it again after any change to the configuration, the VAT rates
    /// and the test mode included.
    void applyConfiguration(const Configuration& configuration);

    /// Lays out one document. `issueDate` is "YYYY-MM-DDThh:mm:ss…". An `ekasaText` of ten characters or fewer counts
    /// as none: see `Printout::text`.
    ///
    /// Throws `FmException` for an unknown item code (-114) or seller-id kind (-553), and a standard exception for a
    /// document reference or an issue date that cannot be read.
    [[nodiscard]] Printout convert(std::string_view jobText, std::string_view ekasaText, std::string_view issueDate,
                                   const Tenders& tenders = {}) const;

    /// Decodes a plain text printout: printer-control caret codes, barcodes and "~hh" bytes. Never fails.
    [[nodiscard]] std::string decodeCaretCodes(std::string_view text) const;

private:
    ParserSettings settings_;
};

}  // namespace nolta::qm3100::dal
