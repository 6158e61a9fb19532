#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace nolta::qm3100::ui {

/// A text of the logic, which is in code page 1250, as a window needs it.
QString toUnicodeString(std::string_view text);

/// The reverse. A character that code page 1250 lacks becomes '?'.
std::string ansiCString(const QString& text);

/// The loaded language's text for the key. The default is in UTF-8, as the sources are.
QString translated(const std::string& key, std::string_view defaultText);

}  // namespace nolta::qm3100::ui
