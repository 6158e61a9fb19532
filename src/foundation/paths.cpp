/*
 * Builds and takes apart paths as plain text, and asks the file system about them. Text is turned
 * into a native path only at the moment of a query, so the joining and cutting functions work for
 * paths that do not exist. `getDirectory` is the exception, since its answer depends on what is on
 * the disk.
 */
#include "foundation/paths.h"

#include <algorithm>

#include "platform/files.h"

namespace nolta {
namespace {

namespace fs = std::filesystem;
using platform::nativePath;

constexpr std::string_view kSeparators = "/\\";

bool endsWithSeparator(std::string_view path)
{
    return path.ends_with('/') || path.ends_with('\\');
}

}  // namespace

std::string getExeDirectory()
{
    return platform::programFolder();
}

std::string programFile(std::string_view name)
{
    return joinPath(getExeDirectory(), name);
}

std::string joinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    // An empty folder gets no separator, since "/name" would point to the root instead of a
    // relative path.
    if (!path.empty() && !endsWithSeparator(path))
        path += '/';
    return path.append(name);
}

std::string withoutTrailingSeparator(std::string path)
{
    // The size check keeps "/" from becoming an empty path.
    if (path.size() > 1 && endsWithSeparator(path))
        path.pop_back();
    return path;
}

std::string getFileName(std::string_view path)
{
    const std::size_t separator = path.find_last_of(kSeparators);
    return separator == std::string_view::npos ? "" : std::string(path.substr(separator + 1));
}

std::string getDirectory(std::string_view path)
{
    if (isDirectory(path))
        return std::string(path);
    const std::size_t separator = path.find_last_of(kSeparators);
    // For "/x" the separator is at 0, and the maximum of 1 keeps the root "/". Without a separator
    // the position is `npos`, so the whole path stays.
    return std::string(path.substr(0, std::max<std::size_t>(separator, 1)));
}

bool fileExists(std::string_view path)
{
    // With an error code the query does not throw on a file system error, and the answer is then
    // false.
    std::error_code ignored;
    return fs::exists(nativePath(path), ignored);
}

bool isDirectory(std::string_view path)
{
    std::error_code ignored;
    return fs::is_directory(nativePath(path), ignored);
}

bool createDirectory(std::string_view path, platform::Access access)
{
    return platform::createFolder(path, access);
}

bool ensureDirectory(std::string_view path, platform::Access access)
{
    // Creates first and looks only if that fails, so no check made beforehand can be out of date.
    return createDirectory(path, access) || platform::isPlainFolder(path);
}

void listDirectory(std::vector<std::string>& names, std::string_view folder, std::string_view suffix,
                   std::string_view prefix)
{
    names = platform::folderEntries(folder);
    std::erase_if(names, [&](const std::string& name) { return !name.starts_with(prefix) || !name.ends_with(suffix); });
    // Sorted by byte value, so "Z" comes before "a".
    std::ranges::sort(names);
}

}  // namespace nolta
