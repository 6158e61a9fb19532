#include "ekasa/client/message_files.h"

#include <algorithm>
#include <filesystem>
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

/// The message may be a proxy's whole error page, which its response file keeps as it came: a line keeps its beginning.
std::string onOneLine(std::string_view text)
{
    constexpr std::size_t kLongestMessage = 200;
    std::string message(text.substr(0, kLongestMessage));
    std::ranges::replace_if(
        message, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text.size() > kLongestMessage ? message + "..." : message;
}

bool isTaken(const std::string& folder, const std::string& name)
{
    std::error_code error;
    return std::filesystem::symlink_status(platform::nativePath(joinPath(folder, name)), error).type() !=
           std::filesystem::file_type::not_found;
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
    choosePair(fmt::format("{:%Y%m%d%H%M%S}GPSREQ", now), fmt::format("{:%Y%m%d%H%M%S}GPSRESP", now));
}

MessageFiles::MessageFiles(std::uint32_t receiptNumber)
{
    const std::tm now = localNow();
    folder_ = ensureMonthFolder(now);
    choosePair(fmt::format("REQ{:%Y%m%d}{:05}", now, receiptNumber),
               fmt::format("RESP{:%Y%m%d}{:05}", now, receiptNumber));
}

/// A document is sent again under the same number, and a document in doubt leaves its number to the next one. Each
/// sending keeps its own pair, so that the Uuid of one in doubt can still be looked up in eKasa.
void MessageFiles::choosePair(const std::string& request, const std::string& response)
{
    requestName_ = request + ".xml";
    responseName_ = response + ".xml";
    for (int n = 2; isTaken(folder_, requestName_) || isTaken(folder_, responseName_); ++n) {
        requestName_ = fmt::format("{}_{}.xml", request, n);
        responseName_ = fmt::format("{}_{}.xml", response, n);
    }
}

void MessageFiles::saveRequest(const Envelope& request) const
{
    save(requestName_, request.toString());
}

void MessageFiles::saveResponse(const Envelope& response) const
{
    // Such an answer may be a page from something on the way; written anew, it would no longer show what came.
    const bool confirmsNothing = RegistrationResult(response).code() == RegistrationResult::kMissingId;
    save(responseName_, confirmsNothing ? std::string_view(response.receivedText()) : response.toString());
}

void MessageFiles::logResult(const RegistrationResult& result) const
{
    const bool registered = result.code() == RegistrationResult::kRegistered;
    appendToLog(registered ? "" : lineOf(result.isOnline(), result.code(), utf8ToCp1250(result.message())));
}

void MessageFiles::saveUnknownResponse(const UnknownResponseException& answer) const
{
    save(responseName_, answer.response());
    appendToLog(lineOf(true, answer.code(), answer.cause()));
}

void MessageFiles::save(std::string_view name, std::string_view text) const
{
    // The CHDU holds the copy that counts, so no receipt waits for the disk here.
    std::ignore = platform::replaceFile(joinPath(folder_, name), text, platform::Access::OwnerOnly,
                                        platform::Durability::Buffered);
}

std::string MessageFiles::lineOf(bool isOnline, int code, std::string_view message) const
{
    return fmt::format("{};{};{};{};\r\n", requestName_, isOnline ? "ERROR" : "OFFLINE", code, onOneLine(message));
}

/// The file is made even when there is no line to add.
void MessageFiles::appendToLog(std::string_view line) const
{
    const std::string path = joinPath(folder_, "xmlLog.txt");
    if (const std::error_code reason = platform::appendToFile(path, line, platform::Access::OwnerOnly))
        logRefusedAppend("Message log", path, reason);
}

}  // namespace nolta::EKasa
