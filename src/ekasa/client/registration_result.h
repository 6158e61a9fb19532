#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace nolta::EKasa {

class Envelope;
struct XmlResponse;

/// What became of one registration. The code is 0, the server's eKasa error code (negative), an HTTP status
/// (positive; 200 stands for "no answer came"), or one of the three codes below -10000. Read from one answer, it tells
/// of that sending alone; the document that keeps it adds whether an earlier sending may have been registered.
class RegistrationResult {
public:
    static constexpr int kRegistered = 0;
    static constexpr int kNotVerified = -10001;  ///< No answer is held.
    static constexpr int kMissingId = -10002;    ///< No fault, nor a confirmation: no Id of the scheme's form.
    static constexpr int kFaultWithoutCode = -10003;

    /// The result of a document that holds no answer.
    RegistrationResult() { setNotVerified(); }
    /// Reads an answer; whatever it holds, nothing is thrown.
    explicit RegistrationResult(const Envelope& answer);

    void setNotVerified();

    int code() const { return code_; }
    /// In UTF-8.
    const std::string& message() const { return message_; }
    /// The server's ProcessDate as a local time.
    const std::tm& processDate() const { return processDate_; }
    const std::string& id() const { return id_; }
    const std::string& uuid() const { return uuid_; }
    const std::string& requestUuid() const { return requestUuid_; }

    /// The Id of a document that stands (empty while it is offline), else the code in decimal.
    std::string idOrCode() const;

    /// The document stands: it is registered, or offline and to be sent later.
    bool isOkOrOffline() const;
    /// False only for the offline codes -1, 200, 500 and 502.
    bool isOnline() const;
    /// The document stands, or was rejected for a reason that an amended request may cure.
    bool mustResend() const;
    /// The server itself refused the document with an eKasa code, so it is certainly not registered.
    /// HTTP errors and unreadable answers are not rejections: they leave the outcome unknown.
    bool isRejection() const;
    /// The request certainly never left this computer. Any other offline result may hide a registration.
    bool wasNeverSent() const { return neverSent_; }

    /// Whether a sending of the same document before this one may have been registered, whatever its answer said.
    bool followsPossibleRegistration() const { return followsPossibleRegistration_; }
    void setFollowsPossibleRegistration(bool earlier) { followsPossibleRegistration_ = earlier; }

private:
    void readFault(const XmlResponse& response);
    void readConfirmation(const XmlResponse& response, bool isLocation);

    std::tm processDate_{};
    std::string id_;
    std::string uuid_;
    std::string requestUuid_;
    int code_ = kRegistered;
    std::string message_;
    bool neverSent_ = false;
    bool followsPossibleRegistration_ = false;
};

/// Whether the text has the form of an Id that the server gives a document: "O-" and 32 hexadecimal digits.
/// Like a UUID, an Id reads the same in either case.
bool isEkasaId(std::string_view id);

/// Ids and UUIDs are compared without regard to the case of their letters.
bool isSameIdentifier(std::string_view one, std::string_view other);

}  // namespace nolta::EKasa
