#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ekasa/client/envelope.h"
#include "ekasa/client/registration_result.h"

namespace nolta {
class UnknownResponseException;
}

namespace nolta::EKasa {

/// The folder "XML" in the program's folder, created when missing. Throws XmlStorageException.
std::string ensureMessageStore();

/// A receipt's sending as the message store keeps it.
struct StoredSending {
    std::string requestFile;  ///< The request's path.
    /// Empty when the file is not the till's own, or is missing: then nothing of it can be trusted.
    std::string request;
    /// Empty when no answer was kept, or when its file is not the till's own.
    std::string response;
    /// Only its answer is there: the request's file was removed, or never written.
    bool isRequestMissing = false;
};

/// Of the receipts' sendings filed in the months from `first` to `last`, those that `isWanted` takes by the day of the
/// sending and the receipt's number, in the order in which they were sent. The folders of other months are not read.
/// Files are read as the crash marker is: only the till's own, regular and of one name, in folders reached through no
/// link, and only so large. An answer without its request counts as a sending too. Nothing without a store.
std::vector<StoredSending> storedReceiptSendings(
    const std::tm& first, const std::tm& last,
    const std::function<bool(const std::tm& sent, std::uint32_t receiptNumber)>& isWanted);

/// Whether the stored answer may speak of the request with this Uuid, by the rule that a live answer is read by
/// (`whyNoWordOn`). An answer that cannot be read names none.
bool namesOnlyRequest(std::string_view answer, std::string_view requestUuid);

/// The files of one sending in the current month's folder of the message store: "REQ<date><number>.xml" and
/// "RESP…", or for a location "<date and time>GPSREQ.xml" and "…GPSRESP.xml". When that pair is taken by an earlier
/// sending, "_2", "_3" and so on come before ".xml". The constructors create the folders or throw
/// XmlStorageException.
class MessageFiles {
public:
    /// For a location.
    MessageFiles();
    explicit MessageFiles(std::uint32_t receiptNumber);

    /// Before the request leaves: one that the store cannot keep is not sent, since the store is what tells of it
    /// when the crash marker cannot. Throws XmlStorageException.
    void saveRequest(const Envelope& request) const;
    /// An answer that cannot be kept never stops a registration: the CHDU keeps the copy that counts.
    void saveResponse(const Envelope& response) const;
    /// Adds a line to "xmlLog.txt" unless the document was registered.
    void logResult(const RegistrationResult& result) const;
    /// Keeps an answer that leaves the document in doubt as it came, and adds its line to "xmlLog.txt", which names
    /// the cause.
    void saveUnknownResponse(const UnknownResponseException& answer) const;

private:
    void choosePair(const std::string& request, const std::string& response);
    std::error_code save(std::string_view name, std::string_view text) const;
    /// `message` is in code page 1250.
    std::string lineOf(bool isOnline, int code, std::string_view message) const;
    void appendToLog(std::string_view line) const;

    std::string folder_;
    std::string requestName_;
    std::string responseName_;
};

}  // namespace nolta::EKasa
