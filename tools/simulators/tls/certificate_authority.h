#pragma once

#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace sim {

/// A certificate and its private key, both in PEM, ready to be written to files.
struct Credential {
    std::string certificatePem;
    std::string privateKeyPem;
};

enum class KeyType {
    Ec,
    /// 2048 bits. Such a key is slow to find, so one is made for the whole process.
    Rsa,
};

/// Attribute names ("CN", "OU") with their UTF-8 values, in order.
using DistinguishedName = std::vector<std::pair<std::string, std::string>>;

struct CertificateOrder {
    DistinguishedName subject{};
    /// In OpenSSL's notation, "DNS:localhost,IP:127.0.0.1"; empty for none.
    std::string alternativeNames{};
    KeyType keyType = KeyType::Ec;
    std::time_t notBefore = 1577836800;  ///< 2020-01-01 00:00 UTC
    std::time_t notAfter = 2871763200;   ///< 2061-01-01 00:00 UTC
};

/// A certificate authority made up on the spot, so that no private key is ever kept with the sources.
class CertificateAuthority {
public:
    explicit CertificateAuthority(const std::string& commonName = "RK3100 test authority");

    /// What a client must trust: the contents of its CA file.
    const std::string& certificatePem() const { return own_.certificatePem; }

    Credential issue(const CertificateOrder& order) const;
    /// For any TLS server that is reached as "localhost" or "127.0.0.1".
    Credential issueForLoopback() const;

private:
    Credential own_;
};

}  // namespace sim
