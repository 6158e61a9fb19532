#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "simulators/tls/certificate_authority.h"

namespace sim {

/// A message as Python's mail parser understood it.
struct Mail {
    std::string heloName;
    std::string sender;      ///< Of the envelope.
    std::string recipients;  ///< Of the envelope, joined by commas.
    std::string headers;     ///< "Name: value\n" for each.
    std::string text;
    std::string attachmentName;
    std::string attachmentType;
    std::string attachment;
};

/// A real SMTP server (aiosmtpd) on a free port of 127.0.0.1, or of another address of this computer. It refuses mail
/// for "refused@…" after reading it.
class MailServer {
public:
    enum class Access {
        TlsAndLogin,  ///< It insists on STARTTLS and then on `kUser` with `kPassword`.
        Open,         ///< It offers neither.
        /// It offers no STARTTLS but insists on the login, as a server seems to whose STARTTLS someone has stripped.
        LoginWithoutTls,
        /// It offers STARTTLS and answers it with 454, as a server does whose TLS fails for a while.
        RefusesTls,
    };

    static constexpr char kUser[] = "kasa@obchod.example";
    /// What a `RefusesTls` server answers to STARTTLS.
    static constexpr char kTlsRefusal[] = "454 4.7.0 TLS not available due to temporary reason";
    /// Holds what a careless script would trip over.
    static constexpr char kPassword[] = R"( ta"j\n$(e):'1 )";

    explicit MailServer(Access access = Access::TlsAndLogin, const std::string& address = "127.0.0.1");
    ~MailServer();

    std::uint16_t port() const { return port_; }
    /// What a client must have in its CA file.
    const std::string& authorityPem() const { return authority_.certificatePem(); }

    /// All that it has accepted. A message is here by the time its sender is told so.
    std::vector<Mail> mails();
    /// How many times a client has tried to log in, whether with the right password or not.
    int logins();

    /// From now on connections are refused, and `mails` may not be called.
    void stop();

private:
    class Process;
    struct Record {
        int logins = 0;
        std::vector<Mail> mails;
    };

    Record record();

    CertificateAuthority authority_{"RK3100 test mail authority"};
    std::unique_ptr<Process> process_;
    std::uint16_t port_ = 0;
};

}  // namespace sim
