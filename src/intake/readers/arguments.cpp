/*
 * Takes one text or number argument out of a job, from the stream's current position onwards. Text
 * is gathered up to its "^k" and converted to UTF-8, while a number is first searched for, then
 * gathered through a filter and parsed. Both calls move the shared stream, so callers must make
 * them in the order in which the arguments stand.
 */
#include "intake/readers/arguments.h"

#include <charconv>
#include <utility>

#include "foundation/errors.h"
#include "foundation/text.h"
#include "intake/job_language.h"

namespace nolta::EKasa {
namespace {

constexpr short kArgumentMissing = -1003;
constexpr short kNotANumber = -502;

/// The first character of the next number, or the line end that comes before it.
char skipToNumber(JobStream& job)
{
    while (!job.atEnd()) {
        const char c = job.next();
        if (isDigit(c) || c == '\r' || c == '\n' || (c == '-' && isDigit(job.peek())))
            return c;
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
        // The character is changed in the caller's variable, so "12,50" is gathered as "12.50". A
        // second separator ends the number: "1.2.3" gives 1.2.
        c = '.';
        return !std::exchange(separatorSeen_, true);
    }

private:
    bool separatorSeen_ = false;
};

}  // namespace

std::string readJobText(JobStream& job, TextBytes kept)
{
    std::string text;
    std::size_t lastKeptAt = 0;
    while (!job.atEnd() && job.peek() != '\n') {
        const char c = job.next();
        if (kept == TextBytes::Printable && isDroppedFromText(c))
            continue;
        if (c == 'k' && text.ends_with('^')) {
            // Dropped bytes may stand between '^' and 'k', so the position of '^' is remembered,
            // not counted back from here.
            job.seek(lastKeptAt);
            text.pop_back();
            return cp1250ToUtf8(text);
        }
        lastKeptAt = job.position() - 1;
        text += c;
    }
    throw FmException(kArgumentMissing, "CHYBA,Ukoncovacia sekvencia ^k nenajdena");
}

double readJobNumber(JobStream& job)
{
    std::string text;
    NumberCharFilter filter;
    for (char c = skipToNumber(job); filter.acceptNumberChar(c); c = job.next())
        text += c;

    double value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        throw FmException(kNotANumber, "Cannot parse following string to double: " + text);
    return value;
}

}  // namespace nolta::EKasa
