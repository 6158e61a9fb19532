/*
 * Drives the conversion: one loop reads the job, hands each '^' or ESC to its reader and copies
 * other text to output_. The readers share that buffer and remember offsets into it, for the marks
 * and for the start of the document. Once the job is read, run() blanks marks, cuts off the
 * leading commands and joins header, document lines and output, in that order.
 */
#include "intake/conversion/job_conversion.h"

#include <algorithm>
#include <cctype>
#include <ranges>

#include "foundation/escape_codes.h"
#include "intake/conversion/finishing.h"
#include "intake/conversion/hex_escapes.h"
#include "intake/job_language.h"

namespace nolta::qm3100::dal {
namespace {

/// In a document, unlike in a text printout, "~hh" takes capital letters only.
std::optional<char> leadingRawByte(std::string_view text)
{
    // One small letter among the two is enough to refuse: "~1B" is a byte, "~1b" stays text.
    const bool lowerCase = std::ranges::any_of(text.substr(0, 2), [](unsigned char c) { return std::islower(c); });
    return lowerCase ? std::nullopt : leadingHexByte(text);
}

}  // namespace

JobConversion::JobConversion(const ParserSettings& settings, std::string_view jobText, std::string_view issueDate,
                             Tenders tenders)
    : settings_(settings),
      job_(jobText),
      issueDate_(issueDate),
      tenders_(std::move(tenders)),
      turnover_(settings.vatRates)
{}

Printout JobConversion::run(std::string_view ekasaText)
{
    while (!job_.atEnd())
        readCharacter(job_.next());
    // Must come before the erase below, because markPositions_ are offsets into the uncut output_.
    blankMarks();

    // Commands such as a printer reset must not land inside the document line, where they would undo its set-up.
    std::string leadingCommands = output_.substr(0, documentStart_);
    output_.erase(0, documentStart_);

    const auto finish = documentKind_ == DocumentKind::Void ? finishVoidDocument : finishDocument;
    return {
        .text = isEkasaBlock(ekasaText) ? finish(documentText(), ekasaText, settings_.footer) : documentText(),
        .tenderAmounts = tenders_.tenderAmounts,
        .totals = totals_,
        .leadingCommands = std::move(leadingCommands),
    };
}

void JobConversion::readCharacter(char c)
{
    if (job_.atEnd()) {
        output_ += c;  // The last character starts nothing, and passes any filter.
        return;
    }
    // Codes and records are recognised even while the filter is on; otherwise the ^k that ends it
    // would never be seen.
    if (c == '^')
        readCaretCode(job_.next());
    else if (c == kEsc)
        readEscapeRecord(job_.next());
    else if (c == '~' && !controlFilter_)
        readRawByte();
    else if (!controlFilter_ || !isDroppedFromText(c))
        output_ += c;
}

void JobConversion::readRawByte()
{
    const std::optional<char> byte = leadingRawByte(job_.rest());
    // Without a valid byte only the '~' is written, and the characters behind it are read
    // normally.
    output_ += byte.value_or('~');
    if (byte)
        job_.take(2);
}

void JobConversion::blankMarks()
{
    for (const std::size_t position : markPositions_) {
        // Blanks of the same length replace the mark, so the positions after it stay right.
        if (blankedMarks_.contains(output_.substr(position, kItemMarkSize)))
            output_.replace(position, kItemMarkSize, kItemMarkSize, ' ');
    }
}

std::string JobConversion::documentText() const
{
    std::string text = settings_.header;
    // The line read last ends up directly under the header.
    for (const std::string& line : documentLines_ | std::views::reverse)
        text += line;
    return text + output_;
}

bool JobConversion::movesCash() const
{
    return documentKind_ == DocumentKind::Deposit || documentKind_ == DocumentKind::Withdrawal;
}

bool JobConversion::listsItems() const
{
    return documentKind_ == DocumentKind::Receipt || documentKind_ == DocumentKind::Void;
}

std::string_view JobConversion::codeUnlessVoid(char letter) const
{
    return documentKind_ == DocumentKind::Void ? std::string_view() : settings_.code(letter);
}

}  // namespace nolta::qm3100::dal
