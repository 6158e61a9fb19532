#include "ekasa/client/message_files.h"

#include <algorithm>
#include <tuple>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "foundation/date_time.h"
#include "foundation/errors.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/files.h"

namespace nolta::EKasa {
namespace {

/// The requests name the customers, so no other user may look in, nor put a link in place of a folder.
std::string ensureFolder(std::string path)
{
    if (!platform::createFolder(path, platform::Access::OwnerOnly) && !platform::isPlainFolder(path))
        throw XmlStorageException(path);
    return path;
}

std::string ensureMonthFolder(const std::tm& date)
{
    return ensureFolder(joinPath(ensureMessageStore(), formatTime(date, "%Y%m")));
}

/// The message may be a proxy's whole error page.
std::string onOneLine(std::string message)
{
    std::ranges::replace_if(
        message, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return message;
}

}  // namespace

std::string ensureMessageStore()
{
    return ensureFolder(programFile("XML"));
}

MessageFiles::MessageFiles()
{
    const std::tm now = localNow();
    folder_ = ensureMonthFolder(now);
    requestName_ = fmt::format("{:%Y%m%d%H%M%S}GPSREQ.xml", now);
    responseName_ = fmt::format("{:%Y%m%d%H%M%S}GPSRESP.xml", now);
}

MessageFiles::MessageFiles(std::uint32_t receiptNumber)
{
    const std::tm now = localNow();
    folder_ = ensureMonthFolder(now);
    requestName_ = fmt::format("REQ{:%Y%m%d}{:05}.xml", now, receiptNumber);
    responseName_ = fmt::format("RESP{:%Y%m%d}{:05}.xml", now, receiptNumber);
}

void MessageFiles::saveRequest(const Envelope& request) const
{
    save(requestName_, request);
}

void MessageFiles::saveResponse(const Envelope& response) const
{
    save(responseName_, response);
}

void MessageFiles::logResult(const RegistrationResult& result) const
{
    const bool registered = result.code() == RegistrationResult::kRegistered;
    appendToLog(registered ? "" : lineOf(result.isOnline(), result.code(), utf8ToCp1250(result.message())));
}

void MessageFiles::saveUnknownResponse(const UnknownResponseException& answer) const
{
    save(responseName_, answer.response());
    appendToLog(lineOf(true, answer.code(), answer.what()));
}

void MessageFiles::save(std::string_view name, const Envelope& message) const
{
    save(name, message.toString());
}

void MessageFiles::save(std::string_view name, std::string_view text) const
{
    // The CHDU holds the copy that counts, so no receipt waits for the disk here.
    std::ignore = platform::replaceFile(joinPath(folder_, name), text, platform::Access::OwnerOnly,
                                        platform::Durability::Buffered);
}

std::string MessageFiles::lineOf(bool isOnline, int code, std::string_view message) const
{
    return fmt::format("{};{};{};{};\r\n", requestName_, isOnline ? "ERROR" : "OFFLINE", code,
                       onOneLine(std::string(message)));
}

/// The file is made even when there is no line to add.
void MessageFiles::appendToLog(std::string_view line) const
{
    const std::string path = joinPath(folder_, "xmlLog.txt");
    if (const std::error_code reason = platform::appendToFile(path, line, platform::Access::OwnerOnly))
        logRefusedAppend("Message log", path, reason);
}

}  // namespace nolta::EKasa
