#pragma once

#include <concepts>
#include <map>
#include <string>
#include <string_view>

namespace nolta {

/// Section, then key, to value.
using IniMap = std::map<std::string, std::map<std::string, std::string>>;

/// An INI document of the plainest kind: no comments, quotes or escapes, and blanks around '=' count.
class IniFile {
public:
    IniFile() = default;

    /// Far beyond any document of ours, so that a larger file is none.
    static constexpr std::size_t kMostBytes = std::size_t{16} << 20;

    /// A file that cannot be read gives an empty document, and so does anything but a regular file of `kMostBytes`.
    explicit IniFile(std::string path);

    /// Replaces the content. Of two values for one key the first counts. A text that begins with the UTF-8 mark, as
    /// some editors save one, is read in UTF-8 and held in code page 1250 as any other.
    void parse(std::string_view text);

    /// Replaces the file at one stroke. False when there is no path, or the file could not be written.
    bool save() const;

    // Each gives the default for a missing key and for a value that does not begin with a number of its type.
    bool getBool(const std::string& section, const std::string& key, bool defaultValue) const;
    int getInt(const std::string& section, const std::string& key, int defaultValue) const;
    unsigned short getShort(const std::string& section, const std::string& key, unsigned short defaultValue) const;

    IniMap map;

private:
    std::string path_;
};

/// The file's text: sorted by section and key, with LF line ends.
std::string iniText(const IniMap& map);

/// The stored value, even an empty one, or else the default.
std::string getIniValue(const IniMap& map, const std::string& section, const std::string& key,
                        std::string defaultValue);

/// The format cannot hold a line break, so each becomes a blank.
void setIniValue(IniMap& map, const std::string& section, const std::string& key, std::string value);

/// Numbers are stored in decimal, flags as 1 or 0.
void setIniValue(IniMap& map, const std::string& section, const std::string& key, std::integral auto value)
{
    setIniValue(map, section, key, std::to_string(value));
}

}  // namespace nolta
