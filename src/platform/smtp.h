#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Paths are texts of the logic. All other texts go out as they stand, and the caller keeps line breaks out of them.

namespace nolta::platform {

struct SmtpLogin {
    std::string user;
    std::string password;
};

struct SmtpServer {
    std::string host;
    unsigned port = 0;
    std::string heloName{};
    /// Bounds connecting and logging in. What follows gets `kSmtpTransferTime` more.
    std::chrono::milliseconds connectTimeout{};
    /// Insist on STARTTLS, and on a certificate that is valid for `host`. A login insists on it anyway, unless `host`
    /// is a loopback address or "localhost".
    bool startTls = false;
    /// The authorities that may vouch for the server; empty for the system's.
    std::string caFile{};
    /// Made with the strongest SASL mechanism that both sides know.
    std::optional<SmtpLogin> login{};
};

inline constexpr std::chrono::seconds kSmtpTransferTime(30);

/// A text with one attached file, for one recipient.
struct SmtpMessage {
    std::string sender;
    std::string recipient;
    std::vector<std::string> headers;  ///< Each as "Name: value". Date and the MIME headers are added.
    std::string text;
    std::string attachmentPath;
    std::string attachmentType;
};

class SmtpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Returns once the server has accepted the message, and throws `SmtpError` otherwise.
void sendMail(const SmtpServer& server, const SmtpMessage& message);

/// Connects, logs in and disconnects. Throws `SmtpError` when any of it fails, or the server offers no login.
void checkSmtpLogin(const SmtpServer& server);

}  // namespace nolta::platform
