#include "ekasa/client/message_files.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "ekasa/client/answered_request.h"
#include "ekasa/client/xml.h"
#include "foundation/date_time.h"
#include "foundation/errors.h"
#include "foundation/log.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/code_page.h"
#include "platform/files.h"

namespace nolta::EKasa {
namespace {

bool isLink(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(platform::nativePath(path), error));
}

/// The requests name the customers, so no other user may look in, nor put a link in place of a folder.
std::string ensureFolder(std::string path)
{
    if (platform::createFolder(path, platform::Access::OwnerOnly) || platform::isPlainFolder(path))
        return path;
    if (isLink(path))
        throw XmlStorageException::linkInPlaceOf(path);
    throw XmlStorageException(path);
}

std::string ensureMonthFolder(const std::tm& date)
{
    return ensureFolder(joinPath(ensureMessageStore(), formatTime(date, "%Y%m")));
}

/// The message may be a proxy's whole error page, which its response file keeps as it came: a line keeps its beginning,
/// and a ';' in it would split its field.
std::string onOneLine(std::string_view text)
{
    constexpr std::size_t kLongestMessage = 200;
    std::string message(text.substr(0, kLongestMessage));
    std::ranges::replace_if(
        message, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    std::ranges::replace(message, ';', ',');
    return text.size() > kLongestMessage ? message + "..." : message;
}

bool isTaken(const std::string& folder, const std::string& name)
{
    std::error_code error;
    return std::filesystem::symlink_status(platform::nativePath(joinPath(folder, name)), error).type() !=
           std::filesystem::file_type::not_found;
}

/// A request or an answer, or a proxy's page kept in place of one.
constexpr std::size_t kMostStoredBytes = std::size_t{16} << 20;

constexpr std::string_view kRequestPrefix = "REQ";
constexpr std::string_view kResponsePrefix = "RESP";
constexpr std::string_view kExtension = ".xml";

/// Where a request's file stands among the sendings: its folder, then what its name says.
struct RequestName {
    std::string folder;
    std::string name;
    std::string day;  ///< YYYYMMDD.
    std::uint32_t receiptNumber = 0;
    int pair = 1;  ///< 2 for the name that ends in "_2", and so on.

    auto order() const { return std::tie(folder, day, pair, name); }
};

/// "REQ" or "RESP", the day, the receipt's number in five digits, and for a later pair of that day "_2" and so on.
std::optional<RequestName> requestNameOf(const std::string& folder, const std::string& name,
                                         std::string_view prefix = kRequestPrefix)
{
    if (!name.starts_with(prefix) || !name.ends_with(kExtension))
        return std::nullopt;
    std::string_view stem = std::string_view(name).substr(prefix.size());
    stem.remove_suffix(kExtension.size());
    RequestName parsed{.folder = folder, .name = std::string(kRequestPrefix).append(name.substr(prefix.size()))};
    if (const std::size_t mark = stem.find('_'); mark != std::string_view::npos) {
        const std::optional<int> pair = leadingInt(stem.substr(mark + 1));
        if (!isDigits(stem.substr(mark + 1)) || !pair || *pair < 2)
            return std::nullopt;
        parsed.pair = *pair;
        stem = stem.substr(0, mark);
    }
    constexpr std::size_t kDayDigits = 8;
    constexpr std::size_t kNumberDigits = 5;
    if (stem.size() != kDayDigits + kNumberDigits || !isDigits(stem))
        return std::nullopt;
    parsed.day = stem.substr(0, kDayDigits);
    parsed.receiptNumber = static_cast<std::uint32_t>(stringToInt(stem.substr(kDayDigits)));
    return parsed;
}

/// The request that an answer's file belongs to, also when that request's file is not there.
std::optional<RequestName> requestNameOfAny(const std::string& folder, const std::string& name)
{
    std::optional<RequestName> parsed = requestNameOf(folder, name);
    return parsed ? parsed : requestNameOf(folder, name, kResponsePrefix);
}

std::tm dayOf(const RequestName& name)
{
    std::tm day{};
    day.tm_year = stringToInt(name.day.substr(0, 4)) - 1900;
    day.tm_mon = stringToInt(name.day.substr(4, 2)) - 1;
    day.tm_mday = stringToInt(name.day.substr(6, 2));
    day.tm_hour = 12;
    day.tm_isdst = -1;
    return day;
}

/// The month folders, "YYYYMM", from `first` to `last`, in their order. Others beside them, such as those of a clock
/// that once ran ahead, are no months of the documents asked for.
std::vector<std::string> monthFolders(const std::string& store, const std::tm& first, const std::tm& last)
{
    const std::string from = formatTime(first, "%Y%m");
    const std::string to = formatTime(last, "%Y%m");
    std::vector<std::string> folders;
    for (const std::string& name : platform::folderEntries(store)) {
        const bool isMonth =
            name.size() == 6 && isDigits(name) && name >= std::min(from, to) && name <= std::max(from, to);
        if (isMonth && platform::isPlainFolder(joinPath(store, name)))
            folders.push_back(name);
    }
    std::ranges::sort(folders);
    return folders;
}

std::string ownFileContent(platform::OwnFile file)
{
    return file.state == platform::OwnFile::State::Own ? std::move(file.content) : std::string();
}

std::string ownFileContent(const std::string& path)
{
    return ownFileContent(platform::readOwnFile(path, kMostStoredBytes));
}

}  // namespace

std::vector<StoredSending> storedReceiptSendings(
    const std::tm& first, const std::tm& last,
    const std::function<bool(const std::tm& sent, std::uint32_t receiptNumber)>& isWanted)
{
    const std::string store = programFile("XML");
    if (!platform::isPlainFolder(store))
        return {};
    std::vector<RequestName> names;
    for (const std::string& month : monthFolders(store, first, last)) {
        const std::string folder = joinPath(store, month);
        for (const std::string& entry : platform::folderEntries(folder)) {
            std::optional<RequestName> name = requestNameOfAny(folder, entry);
            if (name && isWanted(dayOf(*name), name->receiptNumber))
                names.push_back(std::move(*name));
        }
    }
    std::ranges::sort(names, {}, &RequestName::order);
    const auto [repeated, end] = std::ranges::unique(names, {}, &RequestName::name);
    names.erase(repeated, end);  // A request and its answer name the same sending.
    std::vector<StoredSending> sendings;
    for (const RequestName& name : names) {
        const std::string response =
            std::string(kResponsePrefix).append(std::string_view(name.name).substr(kRequestPrefix.size()));
        platform::OwnFile request = platform::readOwnFile(joinPath(name.folder, name.name), kMostStoredBytes);
        const bool isRequestMissing = request.state == platform::OwnFile::State::Missing;
        sendings.push_back({.requestFile = joinPath(name.folder, name.name),
                            .request = ownFileContent(std::move(request)),
                            .response = ownFileContent(joinPath(name.folder, response)),
                            .isRequestMissing = isRequestMissing});
    }
    return sendings;
}

bool namesOnlyRequest(std::string_view answer, std::string_view requestUuid)
{
    Envelope read(MessageKind::ReceiptResponse);
    if (!read.loadResponse(answer))
        return true;
    return !whyNoWordOn(requestUuid, dynamic_cast<const XmlResponse&>(read.body()));
}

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
    if (const std::error_code reason = save(requestName_, request.toString()))
        throw XmlStorageException(folder_, reason.message());
}

void MessageFiles::saveResponse(const Envelope& response) const
{
    // Such an answer may be a page from something on the way; written anew, it would no longer show what came.
    const bool confirmsNothing = RegistrationResult(response).code() == RegistrationResult::kMissingId;
    if (!response.page().empty())
        std::ignore = save(responseName_, response.page());
    else
        std::ignore =
            save(responseName_, confirmsNothing ? std::string_view(response.receivedText()) : response.toString());
}

void MessageFiles::logResult(const RegistrationResult& result) const
{
    const bool registered = result.code() == RegistrationResult::kRegistered;
    appendToLog(registered ? "" : lineOf(result.isOnline(), result.code(), utf8ToCp1250(result.message())));
}

void MessageFiles::saveUnknownResponse(const UnknownResponseException& answer) const
{
    std::ignore = save(responseName_, answer.response());
    appendToLog(lineOf(true, answer.code(), answer.cause()));
}

/// No receipt waits for the disk here: a kill keeps what the kernel has, and the CHDU holds the copy that counts.
std::error_code MessageFiles::save(std::string_view name, std::string_view text) const
{
    return platform::replaceFile(joinPath(folder_, name), text, platform::Access::OwnerOnly,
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
        logRefusedAppend("Do záznamu správ eKasa sa nedá zapísať"_cp1250, path, reason);
}

}  // namespace nolta::EKasa
