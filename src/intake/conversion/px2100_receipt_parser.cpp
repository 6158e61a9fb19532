/*
 * Keeps the settings for later conversions and decodes plain text itself, while `convert` hands
 * each document to a new `JobConversion`. `decodeCaretCodes` walks the text once, has
 * `decodeCaretCode` read the letter after a caret, and decodes hex escapes at the end.
 */
#include "intake/conversion/px2100_receipt_parser.h"

#include "foundation/escape_codes.h"
#include "foundation/text.h"
#include "intake/conversion/hex_escapes.h"
#include "intake/conversion/job_conversion.h"
#include "intake/conversion/printer_codes.h"
#include "intake/job_stream.h"

namespace nolta::qm3100::dal {
namespace {

std::string decodeCaretCode(JobStream& text, const ParserSettings& settings)
{
    switch (const char letter = text.next()) {
    case 'B':
    case 'H':
    case 'N':
    case 'Z':
        return std::string(settings.code(letter));
    case 't':
        return {};
    case 'b':
        // Without a "^k" the argument counts as empty, and an empty one makes no barcode.
        return translateBarcodes(text.takeArgumentAndTerminator().value_or(""));
    default:
        return readControlCode(letter, text);
    }
}

}  // namespace

void Px2100ReceiptParser::applyConfiguration(const Configuration& configuration)
{
    settings_ = ParserSettings::from(configuration);
}

Printout Px2100ReceiptParser::convert(std::string_view jobText, std::string_view ekasaText, std::string_view issueDate,
                                      const Tenders& tenders) const
{
    return JobConversion(settings_, jobText, issueDate, tenders).run(ekasaText);
}

std::string Px2100ReceiptParser::decodeCaretCodes(std::string_view text) const
{
    JobStream job(text);
    std::string bytes;
    while (!job.atEnd()) {
        const char c = job.next();
        // A caret at the very end has no letter to read and stays as text.
        if (c == '^' && !job.atEnd())
            bytes += decodeCaretCode(job, settings_);
        else if (c == kEsc && isOneOf(job.peek(), "ne"))
            job.next();
        else
            bytes += c;
    }
    // This comes last so that a decoded byte is not taken for a code: "~5EC" gives the text "^C",
    // not a carriage return.
    return decodeHexEscapes(bytes);
}

}  // namespace nolta::qm3100::dal
