#pragma once

#include <string>

namespace nolta::qm3100::ui {

/// Shows a web page in the user's browser. False when the desktop has no way to.
bool openAddress(const std::string& url);

/// Starts a program, or has the desktop open a document or a folder. The path is a text of the logic.
bool openPath(const std::string& path);

/// Whether the address answers a HEAD request with a length, whatever the status. Waits three seconds at most.
bool isUrlAvailable(const std::string& url);

}  // namespace nolta::qm3100::ui
