#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "devices/chdu/handler.h"
#include "devices/fiscal/fiscal.h"
#include "devices/link/printer_guard.h"
#include "devices/link/printer_model.h"
#include "platform/byte_stream.h"
#include "settings/printer_config.h"

namespace nolta::qm3100::dal {

/// What a read gave. A failed one holds the bytes that came before the failure.
struct ReadResult {
    std::string data;
    bool ok = false;
};

/// The commands that go before and after a centred text.
struct CentringSequences {
    std::string start;
    std::string end;
};

/// What a printer may ask of its owner.
enum class PrinterRequest { SendOfflineDocuments = 0 };

/// One connection to a fiscal printer, with its settings, its fiscal device and its CHDU. Made by `makePrinter`.
///
/// Hold a `PrinterGuard` around every use. Writes open the link when needed, and raise `FmException` when they fail.
class IPrinter {
public:
    class PrinterChdu;

    IPrinter(const IPrinter&) = delete;
    IPrinter& operator=(const IPrinter&) = delete;
    virtual ~IPrinter();

    /// The printer's own copy of its settings.
    PrinterConfig& config() { return *config_; }
    IFiscal& fiscal() { return *fiscal_; }
    CHDU::IHandler& chdu() { return *chduHandler_; }
    PrinterLock& lock() { return lock_; }

    /// Asks the printer who it is when that is not known yet, or when `force` is set.
    PrinterModel getModel(bool force = false);

    be::PrinterStatus fiscalState() { return fiscal().state(); }
    be::PrinterStatus status(std::int16_t* rawStatus) { return fiscal().status(rawStatus); }
    PrinterInfo printerInfo(bool force) { return fiscal().printerInfo(force); }
    void openDrawer(int kind);
    void openConfiguredDrawer();

    CentringSequences centringSequences() const;
    /// The command that prints `text` as a QR code, in the configured form.
    std::string qrCode(std::string_view text) const;
    /// CR and the configured sequence that puts a PX2100-family printer into its starting state.
    std::string initSequence() const;

    /// Does nothing on an open link.
    virtual void connect() = 0;
    /// Closes the vault, if it is open, and then the link, whatever came of that.
    void disconnect() noexcept;

    virtual void write(std::string_view bytes) = 0;
    virtual void writeByte(char byte) = 0;

    /// Reads `count` bytes, or with a count of 0 one line without its end.
    virtual ReadResult read(std::size_t count) = 0;
    /// Fills the buffer and returns its size. A failed read returns -1, and a link that cannot be opened 0.
    virtual int read(std::span<char> buffer) = 0;
    /// Reads `count` bytes; when they do not all come, it returns fewer or none.
    virtual std::string readBytes(std::size_t count) = 0;
    /// Raises `FmException` on a closed link, and `platform::StreamError` when nothing comes.
    virtual char readByte() = 0;
    /// Reads up to and including the `count`-th terminator. Raises as `readByte` does.
    std::string readUntil(char terminator, int count);
    /// Reads the data of an answer made of ACK, a big-endian 16-bit length and the data; with `raw`, any one byte.
    ReadResult readResponse(bool raw);
    /// Reads `count` bytes if they are all there within `wait`, and otherwise none.
    std::string readBytesIfAvailable(std::size_t count, std::chrono::milliseconds wait = {});

    virtual void setReadTimeout(std::chrono::milliseconds timeout) = 0;
    virtual std::chrono::milliseconds readTimeout() const = 0;

    /// Kept for the owner: neither printer family makes requests of its own.
    std::function<void(PrinterRequest)> requestCallback;

protected:
    explicit IPrinter(const PrinterConfig& settings);

    virtual platform::ByteStream& stream() = 0;

    /// How long a single byte is waited for.
    virtual std::chrono::milliseconds byteTimeout() const = 0;

    /// Reads `count` bytes, as long as each comes within `patience` of the one before.
    ReadResult readCount(std::size_t count, std::chrono::milliseconds patience);

    /// Gives a read the form that `read` into a buffer returns.
    static int copyBlock(const ReadResult& block, std::span<char> buffer);

private:
    friend std::unique_ptr<IPrinter> makePrinter(const PrinterConfig* settings, CHDU::SilenceWatch* watch);

    void detectModel();

    PrinterModel model_ = PrinterModel::Unknown;
    std::unique_ptr<PrinterConfig> config_;
    std::unique_ptr<IFiscal> fiscal_;
    PrinterLock lock_;
    std::unique_ptr<CHDU::IHandler> chduHandler_;
};

/// Connects to the printer that the settings name, gives it the fiscal device of its family and checks its state.
/// Returns null for settings that are neither serial nor TCP ones. Raises -1009 when no known printer answers, and
/// -1010 when the serial port cannot be opened. The CHDU is watched for silence from the first request on.
std::unique_ptr<IPrinter> makePrinter(const PrinterConfig* settings, CHDU::SilenceWatch* watch = nullptr);

}  // namespace nolta::qm3100::dal
