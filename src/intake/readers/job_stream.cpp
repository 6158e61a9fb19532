/*
 * Keeps a read position in a job's text, and reads text and number arguments from there. Reads at
 * the end give an empty optional instead of throwing; the argument readers turn a missing argument
 * into an `FmException`.
 */
#include "intake/readers/job_stream.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "foundation/errors.h"
#include "foundation/text.h"

namespace nolta::EKasa {
namespace {

constexpr short kArgumentMissing = -1003;
constexpr short kNotANumber = -502;

bool isDroppedFromText(char c)
{
    // Without the cast, letters above 127 would be negative where `char` is signed, and would be
    // dropped as control bytes.
    return static_cast<unsigned char>(c) < ' ' || c == '#';
}

/// The first character of the next number, or the line end that comes before it.
char skipToNumber(JobStream& job)
{
    while (const std::optional<char> c = job.get()) {
        // A minus sign counts only directly before a digit, so one at the very end of the text
        // starts no number.
        if (isDigit(*c) || c == '\r' || c == '\n' || (c == '-' && isDigit(job.peek().value_or('\0'))))
            return *c;
    }
    throw FmException(kArgumentMissing, "Cislo v blocku nenajdene");
}

class NumberCharFilter {
public:
    /// Whether the character continues the number. Turns its one separator into a point.
    bool acceptNumberChar(char& c)
    {
        if (c != '.' && c != ',')
            return isDigit(c) || c == '-';
        c = '.';
        return !std::exchange(separatorSeen_, true);
    }

private:
    bool separatorSeen_ = false;
};

}  // namespace

std::optional<char> JobStream::peek() const
{
    return position_ < text_.size() ? std::optional(text_[position_]) : std::nullopt;
}

std::optional<char> JobStream::get()
{
    if (position_ < text_.size())
        return text_[position_++];
    // Reading past the end sets the flag and leaves the position alone; `seek` clears it.
    failed_ = true;
    return std::nullopt;
}

void JobStream::seek(std::size_t position)
{
    // Keeping the position within the text is what lets `getUntil` call `substr` without a check.
    position_ = std::min(position, text_.size());
    failed_ = false;
}

std::string_view JobStream::getUntil(char delimiter)
{
    const std::string_view rest = text_.substr(position_);
    const std::string_view span = rest.substr(0, rest.find(delimiter));
    // Steps over the delimiter, which is not in the result: "ab;cd" read up to ';' gives "ab" and
    // leaves the position at 'c'. Without a delimiter the whole rest is returned and `seek` limits
    // the position to the end.
    seek(position_ + span.size() + 1);
    return span;
}

std::string readJobText(JobStream& job)
{
    std::string text;
    std::size_t lastKeptAt = 0;
    for (std::optional<char> c = job.get(); c && c != '\n'; c = job.get()) {
        if (isDroppedFromText(*c))
            continue;
        if (c == 'k' && text.ends_with('^')) {
            // Goes back to the '^', so that the terminator is still unread for the caller.
            job.seek(lastKeptAt);
            text.pop_back();
            return cp1250ToUtf8(text);
        }
        lastKeptAt = job.position() - 1;
        text += *c;
    }
    throw FmException(kArgumentMissing, "CHYBA,Ukoncovacia sekvencia ^k nenajdena");
}

double readJobNumber(JobStream& job)
{
    std::string text;
    NumberCharFilter filter;
    // A line end found first is refused by the filter at once; the text stays empty and the parse
    // below raises -502.
    for (std::optional<char> c = skipToNumber(job); c && filter.acceptNumberChar(*c); c = job.get())
        text += *c;

    double value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        throw FmException(kNotANumber, "Cannot parse following string to double: " + text);
    return value;
}

}  // namespace nolta::EKasa
