#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ekasa/client/envelope.h"
#include "ekasa/client/registration_result.h"

namespace nolta {
class UnknownResponseException;
}

namespace nolta::EKasa {

/// The folder "XML" in the program's folder, created when missing. Throws XmlStorageException.
std::string ensureMessageStore();

/// The files of one sending in the current month's folder of the message store: "REQ<date><number>.xml" and
/// "RESP…", or for a location "<date and time>GPSREQ.xml" and "…GPSRESP.xml". When that pair is taken by an earlier
/// sending, "_2", "_3" and so on come before ".xml". The constructors create the folders or throw
/// XmlStorageException; a file that cannot be written never stops a registration.
class MessageFiles {
public:
    /// For a location.
    MessageFiles();
    explicit MessageFiles(std::uint32_t receiptNumber);

    void saveRequest(const Envelope& request) const;
    void saveResponse(const Envelope& response) const;
    /// Adds a line to "xmlLog.txt" unless the document was registered.
    void logResult(const RegistrationResult& result) const;
    /// Keeps an answer that leaves the document in doubt as it came, and adds its line to "xmlLog.txt", which names
    /// the cause.
    void saveUnknownResponse(const UnknownResponseException& answer) const;

private:
    void choosePair(const std::string& request, const std::string& response);
    void save(std::string_view name, std::string_view text) const;
    /// `message` is in code page 1250.
    std::string lineOf(bool isOnline, int code, std::string_view message) const;
    void appendToLog(std::string_view line) const;

    std::string folder_;
    std::string requestName_;
    std::string responseName_;
};

}  // namespace nolta::EKasa
