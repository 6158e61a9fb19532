/*
 * Resolves names against the source and bin folders, which the build passes in as macros.
 */
#include "support/source_tree.h"

namespace nolta::test {

std::filesystem::path sourceFile(std::string_view relativePath)
{
    return std::filesystem::path(RK3100_SOURCE_DIR) / relativePath;
}

std::filesystem::path builtFile(std::string_view name)
{
    return std::filesystem::path(RK3100_BIN_DIR) / name;
}

}  // namespace nolta::test
