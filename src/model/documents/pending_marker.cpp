#include "model/documents/pending_marker.h"

#include <fmt/core.h>

#include "ekasa/client/crypto/digest.h"
#include "foundation/base64.h"
#include "foundation/errors.h"
#include "foundation/ini_file.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "intake/file_bill_loader.h"
#include "platform/files.h"

namespace nolta::qm3100::bll {
namespace {

constexpr char kSectionWithoutFile[] = "DOCUMENT";
constexpr char kPutAside[] = "putAside";

std::string markerPath()
{
    return programFile("pending.ini");
}

/// Each job file has a section of its own, so that one which could not be removed stays marked while others pass.
std::string sectionOf(const dal::IBillLoader& job)
{
    const auto* file = dynamic_cast<const dal::FileBillLoader*>(&job);
    return file ? "FILE " + OpenSSL::sha256(file->path()) : kSectionWithoutFile;
}

/// The time tells this job from the next one of a customer who buys the same.
std::string fingerprint(const dal::FileBillLoader& file)
{
    return fmt::format("{} {} {}", file.stamp().size, file.stamp().modifiedNs, OpenSSL::sha256(file.data()));
}

/// The marker keeps a copy of the job, which may name the customer, so it is the till user's alone.
void save(const IniMap& marker)
{
    const std::string path = markerPath();
    if (const auto reason = marker.empty() ? platform::removeFile(path)
                                           : platform::replaceFile(path, iniText(marker), platform::Access::OwnerOnly))
        throw dal::Streams::Error(fmt::format("Cannot update '{}': {}", path, reason.message()));
}

void removeSection(const std::string& section)
{
    IniMap marker = IniFile(markerPath()).map;
    try {
        if (marker.erase(section) != 0)
            save(marker);
    } catch (const dal::Streams::Error& error) {
        logError(error);  // What stays behind costs no more than a notice at the next start.
    }
}

/// False when the interrupted job's file is still in the listener's way.
bool failInterruptedJob(const IniMap& marker, const std::string& section, const std::function<void()>& announceFailure)
{
    if (section == kSectionWithoutFile) {
        announceFailure();
        return true;
    }
    dal::FileBillLoader file(getIniValue(marker, section, "file", ""));
    if (!file.hasData() || fingerprint(file) != getIniValue(marker, section, "fingerprint", ""))
        return true;
    announceFailure();
    file.setFailed(true);
    return file.finishBillFile(true);
}

}  // namespace

void setPendingMarker(const dal::IBillLoader& job, std::string_view documentNumber)
{
    IniMap marker = IniFile(markerPath()).map;
    const std::string section = sectionOf(job);
    setIniValue(marker, section, "number", std::string(documentNumber));
    setIniValue(marker, section, "job", base64Encode(job.text()));
    if (const auto* file = dynamic_cast<const dal::FileBillLoader*>(&job)) {
        setIniValue(marker, section, "file", file->path());
        setIniValue(marker, section, "fingerprint", fingerprint(*file));
    }
    save(marker);
}

void clearPendingMarker(const dal::IBillLoader& job)
{
    removeSection(sectionOf(job));
}

void putAsideInterruptedJobs(const std::function<void()>& announceFailure)
{
    IniMap marker = IniFile(markerPath()).map;
    bool isChanged = false;
    for (auto& [section, values] : marker) {
        if (values.contains(kPutAside) || !failInterruptedJob(marker, section, announceFailure))
            continue;
        setIniValue(marker, section, kPutAside, 1);
        isChanged = true;
    }
    try {
        if (isChanged)
            save(marker);
    } catch (const dal::Streams::Error& error) {
        logError(error);  // A job without a file is then announced once more at the next start.
    }
}

void settleInterruptedDocuments(const std::function<void(const InterruptedDocument&)>& settle)
{
    const IniMap marker = IniFile(markerPath()).map;
    for (const auto& [section, values] : marker) {
        settle({.number = getIniValue(marker, section, "number", ""),
                .job = base64Decode(getIniValue(marker, section, "job", ""))});
        if (values.contains(kPutAside))
            removeSection(section);
    }
}

}  // namespace nolta::qm3100::bll
