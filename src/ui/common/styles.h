#pragma once

#include <string>
#include <vector>

namespace nolta::qm3100::ui {

/// "RK3100WIN", which needs the style sheet "rk3100win.vsf", and then the eight that are built in.
std::vector<std::string> styleNames();

/// Gives the windows that style, or "Ruby Graphite" when it is unknown or its file cannot be read.
void applyStyle(const std::string& name);

/// A style sheet keeps some kilobytes for each control, even in a window that is never opened. This frees them; they
/// are worked out again when the control is first shown.
void releaseUnusedStyleRules();

/// The style in use.
const std::string& activeStyle();

/// The name in "style.ini", which is applied at start.
std::string storedStyle();

/// Returns whether "style.ini" could be written.
bool storeStyle(const std::string& name);

}  // namespace nolta::qm3100::ui
