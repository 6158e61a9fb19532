/*
 * Hands addresses and paths to the desktop through `xdg-open`, and probes web addresses with a
 * short HEAD request.
 */
#include "ui/common/desktop.h"

#include "platform/files.h"
#include "platform/http.h"
#include "platform/process.h"
#include "settings/configuration.h"

namespace nolta::qm3100::ui {
namespace {

constexpr std::chrono::seconds kReachabilityLimit{3};

bool openWithDesktop(const std::string& target)
{
    // `startDetached` gives back something that tests true on failure, hence the negation. Success
    // means that the opener started, not that the target was shown.
    const auto opener = platform::findProgram("xdg-open");
    return opener && !platform::startDetached({.program = *opener, .arguments = {target}});
}

}  // namespace

bool openAddress(const std::string& url)
{
    return openWithDesktop(url);
}

// The path is first started as a program; only when that fails, as for a document or a folder,
// does the desktop get it.
bool openPath(const std::string& path)
{
    // An absolute path cannot be taken for an option or an address.
    return !platform::startDetached({.program = path}) ||
           openWithDesktop(std::filesystem::absolute(platform::nativePath(path)).string());
}

bool isUrlAvailable(const std::string& url)
{
    if (url.empty())
        return false;
    // The same limit bounds the whole exchange, so a server that answers slowly but steadily
    // cannot stretch the wait.
    const platform::HttpReply reply = platform::HttpSession().perform({.method = platform::HttpMethod::Head,
                                                                       .url = url,
                                                                       .timeout = kReachabilityLimit,
                                                                       .totalLimit = kReachabilityLimit,
                                                                       .caFile = configurationLocator().caFile});
    return reply.failure == platform::HttpFailure::None && reply.contentLength.has_value();
}

}  // namespace nolta::qm3100::ui
