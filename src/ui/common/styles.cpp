/*
 * Turns a style name into the look of the whole application: a Fusion-based style, a palette
 * worked out from five colours and, for the first style, a sheet read from disk. Known names,
 * unknown names and an unreadable sheet all end in use(), which records the style really applied,
 * not the one asked for. Storing a name does not apply it, so a caller that wants both must call
 * both.
 */
#include "ui/common/styles.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <algorithm>

#include "foundation/ini_file.h"
#include "foundation/paths.h"
#include "platform/files.h"
#include "ui/common/icons.h"

namespace nolta::qm3100::ui {
namespace {

// The colours are 0xRRGGBB with nothing in the top byte. A QColor made from a QRgb ignores alpha,
// so they come out opaque.
struct Style {
    std::string_view name;
    QRgb window, base, button, text, accent;
};

// The order counts: the first entry is the style with a sheet, the second is the fallback, and
// styleNames() keeps this order.
constexpr Style kStyles[] = {
    {"RK3100WIN", 0xF3F5F8, 0xFFFFFF, 0xFFFFFF, 0x1C2430, 0x1F5FBF},
    {"Ruby Graphite", 0x333538, 0x242628, 0x45484C, 0xECECEC, 0xD2384E},
    {"Glossy", 0x202124, 0x121315, 0x34363B, 0xF1F1F1, 0x2F7FE0},
    {"Cyan Dusk", 0x2B3945, 0x1E2932, 0x3A4C5B, 0xE3EEF3, 0x0E8FA3},
    {"Metropolis UI Blue", 0x12395F, 0x0C2945, 0x1C4F80, 0xFFFFFF, 0x1C86D8},
    {"Aqua Light Slate", 0xE4EAEE, 0xFFFFFF, 0xEDF2F5, 0x22303A, 0x1487A8},
    {"Sky", 0xE6F1FB, 0xFFFFFF, 0xF3F8FD, 0x17324D, 0x2A7FD0},
    {"Lavender Classico", 0xECE8F5, 0xFFFFFF, 0xF4F1FA, 0x2C2540, 0x7458B8},
    {"Onyx Blue", 0x232A36, 0x171C25, 0x323C4D, 0xE4E9F2, 0x3D74DB},
};
constexpr const Style& kOwnStyle = kStyles[0];
constexpr const Style& kFallbackStyle = kStyles[1];

std::string active;

/// Fusion, with message boxes that match the program's own icons on every desktop.
class BaseStyle final : public QProxyStyle {
public:
    BaseStyle() : QProxyStyle("Fusion") {}

    QIcon standardIcon(StandardPixmap kind, const QStyleOption* option, const QWidget* widget) const override
    {
        const QIcon icon = messageIcon(kind);
        return icon.isNull() ? QProxyStyle::standardIcon(kind, option, widget) : icon;
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* result) const override
    {
        return hint == SH_DialogButtonBox_ButtonsHaveIcons ? 0 : QProxyStyle::styleHint(hint, option, widget, result);
    }
};

QColor mix(const QColor& from, const QColor& to, float share)
{
    const auto channel = [share](float a, float b) { return a + (b - a) * share; };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()));
}

QPalette paletteOf(const Style& style)
{
    QPalette palette(QColor(style.button), QColor(style.window));
    palette.setColor(QPalette::Base, style.base);
    palette.setColor(QPalette::AlternateBase, mix(style.base, style.window, 0.5F));
    palette.setColor(QPalette::Highlight, style.accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, mix(style.accent, style.text, 0.25F));
    palette.setColor(QPalette::PlaceholderText, mix(style.text, style.window, 0.35F));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, style.text);
        // Must follow the line above, which sets the role in every colour group and would
        // overwrite the disabled colour.
        palette.setColor(QPalette::Disabled, role, mix(style.text, style.window, 0.55F));
    }
    return palette;
}

void use(const Style& style, const std::string& styleSheet = {})
{
    // The old sheet goes first, so that its rules are not worked out again for the new style and
    // palette; the new one comes last, over both.
    qApp->setStyleSheet({});
    QApplication::setStyle(new BaseStyle);
    QApplication::setPalette(paletteOf(style));
    qApp->setStyleSheet(QString::fromStdString(styleSheet));
    active = style.name;
}

void useOwnStyle()
{
    constexpr std::size_t kMostBytes = std::size_t{16} << 20;  // Many times any style sheet.
    std::error_code ignored;
    const auto styleSheet = platform::readRegularFile(programFile("rk3100win.vsf"), kMostBytes, ignored);
    if (!styleSheet)
        return use(kFallbackStyle);
    // Set before the sheet is applied, so that a path in it that begins with "assets:" can be
    // found.
    QDir::setSearchPaths("assets", {QString::fromStdString(platform::nativePath(programFile("assets")).string())});
    use(kOwnStyle, *styleSheet);
}

IniFile styleFile()
{
    return IniFile(programFile("style.ini"));
}

}  // namespace

std::vector<std::string> styleNames()
{
    std::vector<std::string> names;
    for (const Style& style : kStyles)
        names.emplace_back(style.name);
    return names;
}

void applyStyle(const std::string& name)
{
    // Caught before the search, which would apply this entry's colours without its sheet.
    if (name == kOwnStyle.name)
        return useOwnStyle();
    const Style* style = std::ranges::find(kStyles, name, &Style::name);
    use(style != std::end(kStyles) ? *style : kFallbackStyle);
}

void releaseUnusedStyleRules()
{
    // Unpolishing for the application, not for single widgets, drops the cached rules; polishing
    // then sets the style up for it again.
    QApplication::style()->unpolish(qApp);
    QApplication::style()->polish(qApp);
}

const std::string& activeStyle()
{
    return active;
}

std::string storedStyle()
{
    return getIniValue(styleFile().map, "STYLE", "style", std::string(kOwnStyle.name));
}

bool storeStyle(const std::string& name)
{
    IniFile file = styleFile();
    setIniValue(file.map, "STYLE", "style", name);
    return file.save();
}

}  // namespace nolta::qm3100::ui
