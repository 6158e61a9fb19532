#pragma once

#include <filesystem>
#include <string_view>

namespace nolta::test {

/// A file of the repository, such as "examples/jobs/receipt.txt".
std::filesystem::path sourceFile(std::string_view relativePath);

/// A file that the build has put into its bin folder, such as "rk3100-sim".
std::filesystem::path builtFile(std::string_view name);

}  // namespace nolta::test
