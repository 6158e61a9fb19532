/*
 * Cuts a job's text into characters, arguments and lines by moving one position forward, and hands
 * out views into the text without copying. The constructor notes the last place of each delimiter,
 * and `isAhead` compares it with the position before a search is made.
 */
#include "intake/job_stream.h"

#include <algorithm>

#include "intake/job_language.h"

namespace nolta {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kPaymentRecord = "\x1BP";

}  // namespace

JobStream::JobStream(std::string_view text)
    : text_(text),
      lastTerminator_(text.rfind(kTerminator)),
      lastLineEnd_(text.rfind(kLineEnd)),
      lastPayment_(text.rfind(kPaymentRecord))
{}

void JobStream::seek(std::size_t position)
{
    // Keeps the position within the text, as `substr` throws beyond its end.
    position_ = std::min(position, text_.size());
}

std::string_view JobStream::take(std::size_t count)
{
    const std::string_view taken = text_.substr(position_, count);
    position_ += taken.size();
    return taken;
}

std::string_view JobStream::takeUntil(char delimiter)
{
    // Without the delimiter the count is npos, which takes the rest, and `next` then stays at the
    // end.
    const std::string_view taken = take(rest().find(delimiter));
    next();
    return taken;
}

std::optional<std::string_view> JobStream::takeArgument()
{
    if (!isAhead(lastTerminator_))
        return std::nullopt;
    return take(rest().find(kTerminator));
}

std::optional<std::string_view> JobStream::takeArgumentAndTerminator()
{
    const auto argument = takeArgument();
    if (argument)
        take(kTerminator.size());
    return argument;
}

std::optional<std::string_view> JobStream::takeLine()
{
    if (!isAhead(lastLineEnd_))
        return std::nullopt;
    const std::string_view line = take(rest().find(kLineEnd));
    take(kLineEnd.size());
    return line;
}

bool JobStream::isAhead(std::size_t index) const
{
    // In "1^k2" the last "^k" is at 1; once the position is 3, no further argument is found.
    return index != std::string_view::npos && index >= position_;
}

}  // namespace nolta
