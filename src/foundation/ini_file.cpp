#include "foundation/ini_file.h"

#include <algorithm>
#include <sstream>

#include <fmt/core.h>

#include "foundation/text.h"
#include "platform/code_page.h"
#include "platform/files.h"

namespace nolta {
namespace {

std::string sectionName(std::string_view header)
{
    std::string name(header);
    std::erase_if(name, [](char c) { return c == '[' || c == ']'; });
    return name;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

/// A text behind the mark that is no UTF-8 after all keeps its bytes, so that nothing in it is lost.
std::string withoutUtf8Mark(std::string_view text)
{
    text.remove_prefix(kUtf8Mark.size());
    if (!platform::isUtf8(text))
        return std::string(text);
    return platform::convertText(text, platform::CodePage::Utf8, platform::CodePage::Cp1250);
}

template <typename Number>
Number numberOr(const std::string& text, Number defaultValue)
{
    std::istringstream stream(text);
    Number number{};
    return (stream >> number) ? number : defaultValue;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path))
{
    std::error_code ignored;
    parse(platform::readRegularFile(path_, kMostBytes, ignored).value_or(""));
}

void IniFile::parse(std::string_view text)
{
    map.clear();
    std::string converted;
    if (text.starts_with(kUtf8Mark))
        text = converted = withoutUtf8Mark(text);
    std::string section;
    for (const std::string_view rawLine : split(text, '\n')) {
        const std::string_view line = trimWhitespace(rawLine);
        const std::size_t equals = line.find('=');
        if (line.starts_with('['))
            section = sectionName(line);
        else if (!section.empty() && equals != std::string_view::npos)
            map[section].emplace(line.substr(0, equals), line.substr(equals + 1));
    }
}

bool IniFile::save() const
{
    // The start refuses settings that others may write, whatever the file mode mask would allow. One that the operator
    // keeps elsewhere, behind a link, is saved there.
    return !path_.empty() && !platform::replaceLinkedFile(path_, iniText(map), platform::Access::OwnerOnly);
}

bool IniFile::getBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    return numberOr(getIniValue(map, section, key, ""), defaultValue);
}

int IniFile::getInt(const std::string& section, const std::string& key, int defaultValue) const
{
    return numberOr(getIniValue(map, section, key, ""), defaultValue);
}

unsigned short IniFile::getShort(const std::string& section, const std::string& key, unsigned short defaultValue) const
{
    return numberOr(getIniValue(map, section, key, ""), defaultValue);
}

std::string iniText(const IniMap& map)
{
    std::string text;
    for (const auto& [section, values] : map) {
        if (section.empty())
            continue;
        text += fmt::format("[{}]\n", section);
        for (const auto& [key, value] : values)
            text += fmt::format("{}={}\n", key, value);
    }
    return text;
}

std::string getIniValue(const IniMap& map, const std::string& section, const std::string& key, std::string defaultValue)
{
    if (const auto values = map.find(section); values != map.end()) {
        if (const auto value = values->second.find(key); value != values->second.end())
            return value->second;
    }
    return defaultValue;
}

void setIniValue(IniMap& map, const std::string& section, const std::string& key, std::string value)
{
    std::ranges::replace(value, '\n', ' ');
    map[section][key] = std::move(value);
}

}  // namespace nolta
