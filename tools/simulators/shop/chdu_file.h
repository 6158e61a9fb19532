#pragma once

#include <filesystem>

#include "simulators/printer/chdu.h"

namespace sim {

/// Keeps the CHDU's documents from one run of the simulators to the next, so that their numbers go on where the
/// program folder's sales database has stopped. The identity is made anew for each run and is left out.
void saveDocuments(const Chdu& chdu, const std::filesystem::path& file);

/// Does nothing when there is no such file.
void loadDocuments(Chdu& chdu, const std::filesystem::path& file);

}  // namespace sim
