#include "foundation/ini_file.h"

#include <algorithm>
#include <sstream>

#include <fmt/core.h>

#include "foundation/text.h"
#include "platform/files.h"

namespace nolta {
namespace {

std::string sectionName(std::string_view header)
{
    std::string name(header);
    std::erase_if(name, [](char c) { return c == '[' || c == ']'; });
    return name;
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
    parse(platform::readFile(path_).value_or(""));
}

void IniFile::parse(std::string_view text)
{
    map.clear();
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
    return !path_.empty() && !platform::replaceFile(path_, iniText(map));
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
