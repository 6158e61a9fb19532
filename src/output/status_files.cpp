/*
 * Writes status files and keeps records of jobs, errors and messages. Status files are replaced
 * whole, and a failure is thrown at the caller. Appends instead pass a refusal to logRefusedAppend
 * and throw no error of their own for it. The folders are looked up in the configuration on each
 * call.
 */
#include "output/status_files.h"

#include <fmt/core.h>

#include "foundation/date_time.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "platform/files.h"
#include "settings/configuration.h"

namespace nolta::qm3100::dal::Streams {
namespace {

const PathSettings& paths()
{
    return configurationLocator().paths;
}

// Only builds the error; the callers throw it.
Error failure(std::string_view kind, std::string_view path, std::error_code reason)
{
    return Error(fmt::format("{}: '{}': {}", kind, path, reason.message()));
}

std::error_code writeWithoutSync(std::string_view path, std::string_view content)
{
    return platform::replaceFile(path, content, platform::Access::Everyone, platform::Durability::Buffered);
}

/// Each of these holds jobs, which may name a customer, so it is the till user's alone.
void append(std::string_view kind, std::string_view path, std::string_view text)
{
    if (const std::error_code reason = platform::appendToFile(path, text, platform::Access::OwnerOnly))
        logRefusedAppend(kind, std::string(path), reason);
}

// Brings its own line end, so what is recorded starts on the next line.
std::string timeLine()
{
    return formatTime(localNow(), "%d.%m.%Y %H:%M:%S\r\n");
}

}  // namespace

void writeStatusFile(std::string_view name, std::string_view content)
{
    const std::string path = joinPath(paths().infoPath, name);
    if (const std::error_code reason = writeWithoutSync(path, content))
        throw failure("Info file", path, reason);
}

void removeInfoFiles()
{
    // A failure on the first file is thrown at once and leaves the second untouched.
    for (const std::string_view name : {kInfoFile, kInfoJsonFile}) {
        const std::string path = joinPath(paths().infoPath, name);
        if (const std::error_code reason = platform::removeFile(path))
            throw failure("Info file", path, reason);
    }
}

void checkFolderAccess(std::string_view folder)
{
    const std::string probe = joinPath(folder, ".rk3100-access");
    // Writes the way writeStatusFile does, and so tests the same rights. The probe is removed only
    // if it could be written, which keeps the first error as the one reported.
    std::error_code reason = writeWithoutSync(probe, "");
    if (!reason)
        reason = platform::removeFile(probe);
    if (reason)
        throw failure("Folder", folder, reason);
}

void appendToDebugFile(std::string_view job)
{
    append("Debug file", joinPath(paths().debugPath, "debug.txt"), fmt::format("{}{}\r\n", timeLine(), job));
}

void appendToJournal(std::string_view job)
{
    // outPath names the file itself, not a folder. The job goes in as it is, without a time or an
    // added line end.
    append("Journal file", paths().outPath, job);
}

void appendToErrorFile(const FmException& error, std::string_view job)
{
    // The number and the text of the error share a line, parted by a tab; the job follows on the
    // next.
    append("Error file", joinPath(paths().errPath, "fmerr.bin"),
           fmt::format("{}ErrNo: {}\t{}\r\n{}\r\n", timeLine(), error.code(), error.what(), job));
}

void appendToMessageLog(std::string_view entry)
{
    append("Debug file", joinPath(paths().debugPath, "debug_msg.txt"), entry);
}

}  // namespace nolta::qm3100::dal::Streams
