/*
 * Both ways in lead to one try block, which logs the exception before a modal box shows its text,
 * read as code page 1250.
 */
#include "ui/common/handlers.h"

#include "foundation/log.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"

namespace nolta::qm3100::ui {

void runGuarded(const Handler& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        logError(error);
        showErrorBox(toUnicodeString(error.what()));
    }
}

Handler guarded(Handler handler)
{
    return [handler = std::move(handler)] { runGuarded(handler); };
}

}  // namespace nolta::qm3100::ui
