#pragma once

#include <stdexcept>
#include <string>

namespace nolta {

/// A failure of the cryptography wrapper.
class OpenSSLException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace OpenSSL {

/// The key store needs a password, and it was left out or is wrong.
class X509PasswordException : public OpenSSLException {
public:
    X509PasswordException(const std::string& message, bool passwordMissing)
        : OpenSSLException(message), passwordMissing_(passwordMissing)
    {}

    /// True when no password was given, false when the given one is wrong.
    bool passwordMissing() const { return passwordMissing_; }

private:
    bool passwordMissing_;
};

}  // namespace OpenSSL
}  // namespace nolta
