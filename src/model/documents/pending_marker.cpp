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

constexpr char kSection[] = "DOCUMENT";

std::string markerPath()
{
    return programFile("pending.ini");
}

/// The time tells this job from the next one of a customer who buys the same.
std::string fingerprint(const dal::FileBillLoader& file)
{
    return fmt::format("{} {} {}", file.stamp().size, file.stamp().modifiedNs, OpenSSL::sha256(file.data()));
}

/// False when the interrupted job's file is still in the listener's way.
bool putJobFileAside(const IniFile& marker, const std::function<void()>& announceFailure)
{
    const std::string path = getIniValue(marker.map, kSection, "file", "");
    dal::FileBillLoader file(path);
    if (!file.hasData() || fingerprint(file) != getIniValue(marker.map, kSection, "fingerprint", ""))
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
    IniMap marker;
    setIniValue(marker, kSection, "number", std::string(documentNumber));
    if (const auto* file = dynamic_cast<const dal::FileBillLoader*>(&job)) {
        setIniValue(marker, kSection, "file", file->path());
        setIniValue(marker, kSection, "fingerprint", fingerprint(*file));
    }
    if (const std::error_code reason = platform::replaceFile(markerPath(), iniText(marker)))
        throw dal::Streams::Error(fmt::format("Cannot write '{}': {}", markerPath(), reason.message()));
}

void clearPendingMarker()
{
    if (const std::error_code reason = platform::removeFile(markerPath()))
        LogLocator::get()->log(errc::kFileAccess,
                               fmt::format("Cannot remove '{}': {}", markerPath(), reason.message()));
}

void reportInterruptedDocument(const std::function<void()>& announceFailure)
{
    if (!fileExists(markerPath()))
        return;
    const IniFile marker(markerPath());
    const bool isPutAside = putJobFileAside(marker, announceFailure);
    const std::string notice = interruptionNotice(getIniValue(marker.map, kSection, "number", ""));
    LogLocator::get()->log(errc::kUnexpected, notice);
    UiLocator::get()->notify(notice);
    if (isPutAside)
        clearPendingMarker();
}

}  // namespace nolta::qm3100::bll
