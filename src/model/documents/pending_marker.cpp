#include "model/documents/pending_marker.h"

#include <fmt/core.h>

#include "ekasa/client/crypto/digest.h"
#include "foundation/ini_file.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/user_interface.h"
#include "intake/file_bill_loader.h"
#include "platform/code_page.h"
#include "platform/files.h"

namespace nolta::qm3100::bll {
namespace {

constexpr char kSectionWithoutFile[] = "DOCUMENT";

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

void save(const IniMap& marker)
{
    const std::string path = markerPath();
    if (const auto reason = marker.empty() ? platform::removeFile(path) : platform::replaceFile(path, iniText(marker)))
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

std::string interruptionNotice(const std::string& number)
{
    return "Program sa skončil počas spracovania dokladu"_cp1250 + (number.empty() ? "" : " " + number) +
           ".\r\nOverte, či je doklad zaevidovaný a vytlačený, skôr než ho pošlete znova."_cp1250;
}

}  // namespace

void setPendingMarker(const dal::IBillLoader& job, std::string_view documentNumber)
{
    IniMap marker = IniFile(markerPath()).map;
    const std::string section = sectionOf(job);
    setIniValue(marker, section, "number", std::string(documentNumber));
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

void reportInterruptedDocuments(const std::function<void()>& announceFailure)
{
    const IniMap marker = IniFile(markerPath()).map;
    for (const auto& [section, values] : marker) {
        const bool isOutOfTheWay = failInterruptedJob(marker, section, announceFailure);
        const std::string notice = interruptionNotice(getIniValue(marker, section, "number", ""));
        LogLocator::get()->log(errc::kUnexpected, notice);
        UiLocator::get()->notify(notice);
        if (isOutOfTheWay)
            removeSection(section);
    }
}

}  // namespace nolta::qm3100::bll
