#pragma once

#include <string_view>

#include "foundation/errors.h"

// The files through which a POS, or a service technician, learns what has happened.

namespace nolta::qm3100::dal::Streams {

// In the folder `infoPath`.
inline constexpr std::string_view kInfoFile = "info.txt";
inline constexpr std::string_view kInfoJsonFile = "info.json";
inline constexpr std::string_view kChduInfoFile = "chduInfo.json";
inline constexpr std::string_view kStatusFile = "Fm_sts.bin";

/// Replaces one of those files at one stroke, so that the POS never reads half of it. Raises `Error`.
void writeStatusFile(std::string_view name, std::string_view content);

/// Removes the two files that describe the last document. Raises `Error`.
void removeInfoFiles();

/// Raises `Error` unless a file can be created in the folder.
void checkFolderAccess(std::string_view folder);

// These only log a failure: no diary is worth a sale.
void appendToDebugFile(std::string_view job);
void appendToJournal(std::string_view job);
void appendToErrorFile(const FmException& error, std::string_view job);
void appendToMessageLog(std::string_view entry);

}  // namespace nolta::qm3100::dal::Streams
