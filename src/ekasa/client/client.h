#pragma once

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>

#include "ekasa/client/crypto/pkcs12.h"
#include "ekasa/client/envelope.h"
#include "ekasa/client/http_client.h"
#include "ekasa/client/identity.h"

namespace nolta::EKasa {

class ReceiptData;

/// Builds signed registration requests and exchanges them with the eKasa server. One thread at a time.
class Client {
public:
    /// Whether the register is exempt from sending its receipts at once; every receipt request says so.
    void setException(bool exception) { exception_ = exception; }
    /// Anything below 2 s is raised to that.
    void setTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds timeout() const { return http_.timeout(); }

    void setIdentity(std::unique_ptr<Identity> identity) { identity_ = std::move(identity); }
    bool hasIdentity() const { return identity_ != nullptr; }
    /// Null when none is held.
    const Identity* identity() const { return identity_.get(); }
    /// Throws std::runtime_error "corpBody is not set" when none is held, as everything does that needs one.
    const Identity& requireIdentity() const;

    /// Both builders pass on what the data's own rules, the time stamp and the software identifier throw.
    std::unique_ptr<Envelope> buildReceiptRequest(const ReceiptData& receipt, const OpenSSL::Pkcs12& keyStore) const;
    std::unique_ptr<Envelope> buildLocationRequest(const Location& location, const OpenSSL::Pkcs12& keyStore) const;

    /// Posts the request once and returns the answer, for RegistrationResult to read. A network failure or an HTTP
    /// error comes back as a local fault. There are two exceptions: after XmlStorageException nothing was sent;
    /// after UnknownResponseException the request was sent, but the answer is not XML, may answer another request (a
    /// fault too: it names another, or holds a header that names none), or would confirm this one without naming it or
    /// under HTTP status 400. An answer that confirms nothing and holds no header is returned.
    std::unique_ptr<Envelope> send(const Envelope& request, std::string_view address);

    /// The server's clock in local time; nothing when the server cannot be reached.
    std::optional<std::tm> serverTime(std::string_view address);

private:
    std::unique_ptr<Identity> identity_;
    HttpClient http_{HttpClient::Content::Soap};
    bool exception_ = false;
};

}  // namespace nolta::EKasa
