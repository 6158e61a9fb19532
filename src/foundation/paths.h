#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

// Paths are texts in code page 1250. The system joins them with '/' and also accepts '\'.

namespace nolta {

/// The program's folder, without a separator at its end.
std::string getExeDirectory();

/// The path of `name` in the program's folder.
std::string programFile(std::string_view name);

std::string joinPath(std::string_view folder, std::string_view name);

/// Without one separator at its end. The root keeps its own.
std::string withoutTrailingSeparator(std::string path);

/// What follows the last separator; empty when there is none.
std::string getFileName(std::string_view path);

/// The path itself if it is a folder or has no separator, else what precedes its last separator.
std::string getDirectory(std::string_view path);

/// True for a folder too.
bool fileExists(std::string_view path);

bool isDirectory(std::string_view path);

/// Creates one folder, never its parents.
bool createDirectory(std::string_view path, platform::Access access = platform::Access::Everyone);

/// Whether the folder is there, or could be created. One that is there keeps its permissions. Below the program's
/// folder one that is reached through a symbolic link does not count, as for `platform::isPlainFolder`.
bool ensureDirectory(std::string_view path, platform::Access access = platform::Access::Everyone);

/// Fills `names` with the folder's entries that have that suffix and that prefix, sorted.
void listDirectory(std::vector<std::string>& names, std::string_view folder, std::string_view suffix,
                   std::string_view prefix);

}  // namespace nolta
