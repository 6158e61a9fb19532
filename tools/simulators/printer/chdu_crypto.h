#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <openssl/types.h>

namespace sim {

/// The CHDU's RSA-2048 key.
class ChduKey {
public:
    /// Making a key takes long, so all printers of a process share one.
    static const ChduKey& shared();

    /// Four bytes of exponent and 256 of modulus, both big-endian.
    std::string publicBlock() const;
    std::string publicPem() const;
    /// Undoes PKCS #1 v1.5 encryption.
    std::optional<std::string> decrypt(std::string_view block) const;
    /// The bare private-key operation, on a block that the host has padded.
    std::optional<std::string> signBlock(std::string_view block) const;
    bool verify(std::string_view text, std::string_view signature) const;

private:
    ChduKey();

    std::shared_ptr<EVP_PKEY> key_;
};

/// One direction of a vault session: an AES-256-CBC chain that runs on from message to message.
class CbcChain {
public:
    enum Direction { Decrypt, Encrypt };
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kBlockSize = 16;

    /// `secret` is the key followed by the IV.
    CbcChain(Direction direction, std::string_view secret);

    /// Takes whole blocks.
    std::string operator()(std::string_view blocks);

    static std::string randomBlock();

private:
    std::shared_ptr<EVP_CIPHER_CTX> context_;
};

}  // namespace sim
