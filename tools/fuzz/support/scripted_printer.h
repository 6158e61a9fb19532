#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "devices/link/printer.h"
#include "ekasa/client/crypto/aes_cbc.h"
#include "settings/configuration.h"

namespace nolta::fuzz {

/// The line to a device that says what a script tells it to, whatever it is asked.
///
/// The script is a list of replies, each of which begins with '@' and a letter. A fuzzer cannot guess a checksum or a
/// session key, so the letter can ask for them:
///
///     @k  the device's part of a key exchange          @c  a CHDU record in the clear
///     @v  a CHDU record through the vault              @r  (or any other letter) the bytes as they stand
///
/// A reply is sent when the product waits for one. An empty reply is a time-out, and so is the end of the script.
class ScriptedLine final : public platform::ByteStream {
public:
    explicit ScriptedLine(std::string_view script) : script_(script) {}

    void send(std::string_view bytes);
    bool isOpen() override { return true; }
    void close() noexcept override {}

private:
    std::string receive(std::chrono::milliseconds timeout) override;
    std::string throughVault(std::string record);

    std::string_view script_;
    bool awaitsSessionKey_ = false;
    std::optional<OpenSSL::AesCbc> cipher_;
};

/// A printer on such a line. Its fiscal device is for the caller to make.
class ScriptedPrinter final : public qm3100::dal::IPrinter {
public:
    explicit ScriptedPrinter(std::string_view script = {}) : IPrinter(configurationLocator().printer), line_(script) {}

    void connect() override {}
    void write(std::string_view bytes) override { line_.send(bytes); }
    void writeByte(char /*byte*/) override {}
    qm3100::dal::ReadResult read(std::size_t count) override;
    int read(std::span<char> buffer) override { return copyBlock(readCount(buffer.size(), kPatience), buffer); }
    std::string readBytes(std::size_t count) override { return readCount(count, kPatience).data; }
    char readByte() override { return line_.readByte(kPatience); }
    void setReadTimeout(std::chrono::milliseconds /*timeout*/) override {}
    std::chrono::milliseconds readTimeout() const override { return kPatience; }

private:
    static constexpr std::chrono::minutes kPatience{1};

    platform::ByteStream& stream() override { return line_; }
    std::chrono::milliseconds byteTimeout() const override { return kPatience; }

    ScriptedLine line_;
};

}  // namespace nolta::fuzz
