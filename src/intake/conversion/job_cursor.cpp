/*
 * Splits a job text into arguments and lines by moving one position forward over a view, so no
 * text is copied. The constructor notes where each delimiter occurs last, and the take methods ask
 * `isAhead` about it before they search.
 */
#include "intake/conversion/job_cursor.h"

namespace nolta::qm3100::dal {
namespace {

constexpr std::string_view kTerminator = "^k";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kPaymentRecord = "\x1BP";

}  // namespace

JobCursor::JobCursor(std::string_view text)
    : text_(text),
      lastTerminator_(text.rfind(kTerminator)),
      lastLineEnd_(text.rfind(kLineEnd)),
      lastPayment_(text.rfind(kPaymentRecord))
{}

std::string_view JobCursor::take(std::size_t count)
{
    const std::string_view taken = text_.substr(position_, count);
    position_ += taken.size();
    return taken;
}

std::optional<std::string_view> JobCursor::takeArgument()
{
    // Past this check the find cannot fail: "ab^kcd" at position 0 gives "ab", and once the "^k"
    // is passed the next call takes nothing.
    if (!isAhead(lastTerminator_))
        return std::nullopt;
    return take(rest().find(kTerminator));
}

std::optional<std::string_view> JobCursor::takeArgumentAndTerminator()
{
    const auto argument = takeArgument();
    if (argument)
        take(kTerminator.size());
    return argument;
}

std::optional<std::string_view> JobCursor::takeLine()
{
    if (!isAhead(lastLineEnd_))
        return std::nullopt;
    const std::string_view line = take(rest().find(kLineEnd));
    take(kLineEnd.size());
    return line;
}

bool JobCursor::isAhead(std::size_t index) const
{
    // npos is the largest index and would pass the comparison alone.
    return index != std::string_view::npos && index >= position_;
}

}  // namespace nolta::qm3100::dal
