#include "model/documents/start_picture.h"

#include <algorithm>

namespace nolta::qm3100::bll {

bool StartPicture::tellsOf(std::string_view number) const
{
    return std::ranges::any_of(interrupted,
                               [&](const InterruptedDocument& document) { return document.number == number; }) ||
           std::ranges::any_of(stored,
                               [&](const StoredDocument& document) { return document.latest.billNumber() == number; });
}

std::optional<std::string> StartPicture::documentUnknownToTheRecord() const
{
    // A PX3100's numbered document under way is settled by what the printer holds, whatever its number.
    const bool isUnderWayAtAPx3100 = std::ranges::any_of(
        interrupted, [](const InterruptedDocument& document) { return !document.printersLast.empty(); });
    if (!printersLast || tellsOf(*printersLast) || isUnderWayAtAPx3100)
        return std::nullopt;
    // Numbers are YYMMDDNNNNN: later ones sort after earlier ones.
    const bool isLater = record == RecordState::Known && *printersLast > recordsLast;
    return isLater || record == RecordState::Lost ? printersLast : std::nullopt;
}

}  // namespace nolta::qm3100::bll
