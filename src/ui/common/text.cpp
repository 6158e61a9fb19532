/*
 * Converts between code page 1250 and QString by way of UTF-8.
 */
#include "ui/common/text.h"

#include "foundation/lang.h"
#include "foundation/text.h"

namespace nolta::qm3100::ui {

QString toUnicodeString(std::string_view text)
{
    return QString::fromStdString(cp1250ToUtf8(text));
}

std::string ansiCString(const QString& text)
{
    return utf8ToCp1250(text.toStdString());
}

QString translated(const std::string& key, std::string_view defaultText)
{
    // The default goes into code page 1250 first, since the result is converted back from it.
    return toUnicodeString(Lang::translate(key, utf8ToCp1250(defaultText)));
}

}  // namespace nolta::qm3100::ui
