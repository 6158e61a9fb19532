#include "model/documents/pending_documents.h"

#include <algorithm>

#include <fmt/core.h>

#include "ekasa/client/crypto/digest.h"
#include "ekasa/client/envelope.h"
#include "foundation/base64.h"
#include "foundation/errors.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "intake/file_bill_loader.h"
#include "model/documents/chdu_records.h"
#include "platform/files.h"

namespace nolta::qm3100::bll {
namespace {

constexpr char kSectionWithoutFile[] = "DOCUMENT";
constexpr std::string_view kKeptPrefix = "KEPT ";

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

std::string keptSection(std::string_view number)
{
    return std::string(kKeptPrefix).append(number);
}

std::string decoded(const IniMap& marker, const std::string& section, const std::string& key)
{
    return base64Decode(getIniValue(marker, section, key, ""));
}

void setEncoded(IniMap& marker, const std::string& section, const std::string& key, std::string_view value)
{
    setIniValue(marker, section, key, base64Encode(value));
}

const char* nameOf(KeptDocument::Awaits awaits)
{
    return awaits == KeptDocument::Awaits::ChduRecord ? "chdu" : "books";
}

void write(IniMap& marker, const KeptDocument& document)
{
    const std::string section = keptSection(document.number);
    setIniValue(marker, section, "number", document.number);
    setEncoded(marker, section, "job", document.job);
    setEncoded(marker, section, "messages", document.messages);
    setIniValue(marker, section, "chduId", document.chduId);
    setIniValue(marker, section, "vatPayer", document.vatPayer);
    setIniValue(marker, section, "offline", document.isOffline);
    setIniValue(marker, section, "awaits", nameOf(document.awaits));
}

KeptDocument keptFrom(const IniMap& marker, const std::string& section)
{
    return {.number = getIniValue(marker, section, "number", ""),
            .job = decoded(marker, section, "job"),
            .messages = decoded(marker, section, "messages"),
            .chduId = getIniValue(marker, section, "chduId", ""),
            .vatPayer = getIniValue(marker, section, "vatPayer", "0") == "1",
            .isOffline = getIniValue(marker, section, "offline", "0") == "1",
            .awaits = getIniValue(marker, section, "awaits", "") == nameOf(KeptDocument::Awaits::ChduRecord)
                          ? KeptDocument::Awaits::ChduRecord
                          : KeptDocument::Awaits::Booking};
}

bool isKept(const std::string& section)
{
    return section.starts_with(kKeptPrefix);
}

}  // namespace

PendingDocuments::PendingDocuments(std::string path) : path_(std::move(path)) {}

IniMap PendingDocuments::read() const
{
    return IniFile(path_).map;
}

/// The marker keeps a copy of the job, which may name the customer, so it is the till user's alone.
void PendingDocuments::save(const IniMap& marker) const
{
    if (const auto reason = marker.empty() ? platform::removeFile(path_)
                                           : platform::replaceFile(path_, iniText(marker), platform::Access::OwnerOnly))
        throw dal::Streams::Error(fmt::format("Cannot update '{}': {}", path_, reason.message()));
}

void PendingDocuments::begin(const dal::IBillLoader& job, std::string_view number, std::string_view request,
                             std::string_view printersLast)
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    const std::string section = sectionOf(job);
    marker.erase(section);  // What an earlier job of that file left is settled by now.
    setIniValue(marker, section, "number", std::string(number));
    setEncoded(marker, section, "job", job.text());
    if (!request.empty())
        setEncoded(marker, section, "request", request);
    if (!printersLast.empty())
        setIniValue(marker, section, "printersLast", std::string(printersLast));
    if (const auto* file = dynamic_cast<const dal::FileBillLoader*>(&job)) {
        setIniValue(marker, section, "file", file->path());
        setIniValue(marker, section, "fingerprint", fingerprint(*file));
    }
    save(marker);
    current_ = section;
}

void PendingDocuments::keepRequest(const be::Receipt& document)
{
    const std::scoped_lock lock(mutex_);
    if (current_.empty() || !document.request)
        return;
    IniMap marker = read();
    if (!marker.contains(current_) || getIniValue(marker, current_, "number", "") != document.billNumber())
        return;  // An offline document or a correction, sent while none is under way.
    setEncoded(marker, current_, "request", document.request->toString());
    save(marker);
}

void PendingDocuments::keepAnswer(const be::Receipt& document)
{
    const std::scoped_lock lock(mutex_);
    if (current_.empty() || !document.request)
        return;
    IniMap marker = read();
    setEncoded(marker, current_, "messages", messagesOf(document));
    try {
        save(marker);
    } catch (const dal::Streams::Error& error) {
        logError(error);  // The answer is still at hand, and the road goes on: only a kill now would cost it.
    }
}

void PendingDocuments::keep(const KeptDocument& document)
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    write(marker, document);
    save(marker);
}

void PendingDocuments::finish(const dal::IBillLoader& job, bool isJobGone)
{
    const std::scoped_lock lock(mutex_);
    current_.clear();
    if (!isJobGone)
        return;
    IniMap marker = read();
    try {
        if (marker.erase(sectionOf(job)) != 0)
            save(marker);
    } catch (const dal::Streams::Error& error) {
        logError(error);  // What stays behind is settled once more at the next start, and nothing is lost by that.
    }
}

std::vector<InterruptedDocument> PendingDocuments::interrupted() const
{
    const std::scoped_lock lock(mutex_);
    const IniMap marker = read();
    std::vector<InterruptedDocument> documents;
    for (const auto& [section, values] : marker) {
        if (isKept(section))
            continue;
        documents.push_back({.number = getIniValue(marker, section, "number", ""),
                             .job = decoded(marker, section, "job"),
                             .request = decoded(marker, section, "request"),
                             .messages = decoded(marker, section, "messages"),
                             .printersLast = getIniValue(marker, section, "printersLast", ""),
                             .section = section});
    }
    return documents;
}

void PendingDocuments::resume(const InterruptedDocument& document)
{
    const std::scoped_lock lock(mutex_);
    current_ = document.section;
}

void PendingDocuments::suspend()
{
    const std::scoped_lock lock(mutex_);
    current_.clear();
}

bool PendingDocuments::putAsideJob(const InterruptedDocument& document, bool stands, bool deleteControl) const
{
    const IniMap marker = [this] {
        const std::scoped_lock lock(mutex_);
        return read();
    }();
    const std::string path = getIniValue(marker, document.section, "file", "");
    if (path.empty())
        return true;
    dal::FileBillLoader file(path);
    if (!file.hasData() || fingerprint(file) != getIniValue(marker, document.section, "fingerprint", ""))
        return true;
    file.setFailed(!stands);
    return file.finishBillFile(stands ? deleteControl : true);
}

void PendingDocuments::settle(const InterruptedDocument& document, const std::optional<KeptDocument>& waiting)
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    marker.erase(document.section);
    if (waiting)
        write(marker, *waiting);
    save(marker);
}

std::vector<KeptDocument> PendingDocuments::kept() const
{
    const std::scoped_lock lock(mutex_);
    const IniMap marker = read();
    std::vector<KeptDocument> documents;
    for (const auto& [section, values] : marker) {
        if (isKept(section))
            documents.push_back(keptFrom(marker, section));
    }
    return documents;
}

void PendingDocuments::forget(const KeptDocument& document)
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    if (marker.erase(keptSection(document.number)) != 0)
        save(marker);
}

bool PendingDocuments::registerKept(std::string_view number, std::string_view messages)
{
    const std::scoped_lock lock(mutex_);
    IniMap marker = read();
    const std::string section = keptSection(number);
    if (!marker.contains(section) || keptFrom(marker, section).awaits != KeptDocument::Awaits::Booking)
        return false;
    setEncoded(marker, section, "messages", messages);
    setIniValue(marker, section, "offline", false);
    save(marker);
    return true;
}

std::string pendingDocumentsPath()
{
    return programFile("pending.ini");
}

}  // namespace nolta::qm3100::bll
