#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace nolta {

/// The error codes that more than one module raises or tests. POS programs know them by number.
namespace errc {

constexpr short kTestModeForbids = -504;
constexpr short kInvalidDate = -506;
constexpr short kInvalidData = -507;
constexpr short kPrinterNotReady = -510;
constexpr short kForbiddenSequence = -553;
constexpr short kUnexpected = -999;
constexpr short kMessageNotRegistered = -1004;
constexpr short kStateUnreadable = -1006;
constexpr short kNoPrinter = -1007;
constexpr short kPrinterSilent = -1008;
constexpr short kVersionUnreadable = -1009;
constexpr short kChduUnresolved = -1015;
constexpr short kCertificate = -1016;
constexpr short kUnknownResponse = -1018;
constexpr short kSalesDatabase = -1019;
constexpr short kMissingLibrary = -1102;
constexpr short kTerminateFile = -1103;
constexpr short kFileAccess = -1104;
constexpr short kXml = -1118;
constexpr short kXmlNode = -1122;
constexpr short kChduHoldsErrorReceipt = -1124;
constexpr short kWrongClock = -1229;
constexpr short kTcpListener = -1240;
/// A document of which nobody can say whether it stands: the POS must not send it again before somebody has looked.
/// The eKasa client gives the same code when no answer is held.
constexpr short kInDoubt = -10001;

}  // namespace errc

/// The exception of the whole system: a text in code page 1250, and a code that decides what happens next.
class FmException : public std::runtime_error {
public:
    FmException(short code, const std::string& message) : std::runtime_error(message), code_(code) {}

    /// The same error, with one more line unless `note` is empty.
    FmException withNote(const std::string& note) const;

    /// The end of the text that `withNote` has added. It tells of this very case, so no translation replaces it.
    std::string notes() const;

    short code() const { return code_; }

    /// A device or a connection has failed: no job is taken until the operator acts.
    bool isDeviceError() const;

    /// The program must end.
    bool isFatal() const;

private:
    short code_;
    std::size_t notesSize_ = 0;
};

/// What a task boundary reports for `error`: itself if it has a code, else its text under `errc::kUnexpected`.
FmException toFmException(const std::exception& error);

class XmlParserException : public FmException {
public:
    explicit XmlParserException(const std::string& description);
};

/// A folder for the stored eKasa messages could not be created.
class XmlStorageException : public FmException {
public:
    explicit XmlStorageException(const std::string& folder);
    /// A file of that folder could not be written, for that reason.
    XmlStorageException(const std::string& folder, const std::string& reason);

    /// A symbolic link stands where the folder belongs, and is not followed.
    static XmlStorageException linkInPlaceOf(const std::string& folder);

private:
    struct Text {
        std::string text;
    };
    explicit XmlStorageException(Text text);
};

class XmlNodeException : public FmException {
public:
    explicit XmlNodeException(const std::string& nodeName);
};

/// The request was sent, but what came back leaves it unknown whether the document is registered.
class UnknownResponseException : public FmException {
public:
    /// The answer as it came, and what is wrong with it in code page 1250, for the message log.
    explicit UnknownResponseException(std::string response, std::string cause = unreadable());

    const std::string& response() const { return response_; }
    const std::string& cause() const { return cause_; }

private:
    static std::string unreadable();

    std::string response_;
    std::string cause_;
};

class InvalidDateException : public FmException {
public:
    explicit InvalidDateException(const std::string& message) : FmException(errc::kInvalidDate, message) {}
};

namespace qm3100::dal::Streams {

/// A file could not be opened or written.
class Error : public FmException {
public:
    explicit Error(const std::string& message) : FmException(errc::kFileAccess, message) {}
};

}  // namespace qm3100::dal::Streams
}  // namespace nolta
