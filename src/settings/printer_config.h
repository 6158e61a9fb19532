#pragma once

#include <memory>
#include <string>

namespace nolta {

/// The settings that every printer connection has.
class PrinterConfig {
public:
    /// Printer commands, each a list for `parseHexByteList`.
    struct Sequences {
        std::string init;
        std::string normalFont;
        std::string highFont;
        std::string boldFont;
        std::string drawer;
        std::string cut;
    };

    virtual ~PrinterConfig() = default;

    virtual std::unique_ptr<PrinterConfig> clone() const;

    /// Whether both address the same device.
    virtual bool sameTarget(const PrinterConfig&) const { return false; }

    /// Whether a printer opened with one can stay open under the other. The drawer and the sequences take no part.
    bool operator==(const PrinterConfig& other) const;

    /// Copies the members of this class, except `canCloseMessage`.
    void assignCommon(const PrinterConfig& other);

    bool epson = true;
    bool qrGraphic = false;        ///< QR codes are sent as pictures.
    bool test = false;             ///< Test mode: documents are void.
    bool releaseSocket = false;    ///< The link is closed between jobs.
    bool canCloseMessage = false;  ///< The main window asks before the program ends.
    unsigned infoTimeout = 100;    ///< Milliseconds.
    int drawerType = 0;
    Sequences sequences;

protected:
    /// Equality of the settings that a kind of connection adds.
    virtual bool isEqual(const PrinterConfig&) const { return true; }
};

enum class Handshake { DtrDsr = 0, RtsCts = 1, None = 2 };

struct SerialSettings {
    std::string comPort;
    int baud = 0;
    bool comUsb = false;
    Handshake handshake = Handshake::DtrDsr;

    // Time-outs in milliseconds: a constant, a share for each byte, and the longest gap between two bytes.
    int comWriteConst = 0;
    int comWriteMult = 0;
    int comReadConst = 0;
    int comReadMult = 0;
    int comReadInter = 0;
};

struct TcpSettings {
    std::string tcpHost;
    unsigned tcpPort = 0;
    unsigned tcpConTime = 0;   ///< Milliseconds.
    unsigned tcpReadTime = 0;  ///< Milliseconds.
};

class ComPrinterConfig : public PrinterConfig, public SerialSettings {
public:
    std::unique_ptr<PrinterConfig> clone() const override;
    bool sameTarget(const PrinterConfig& other) const override;

private:
    bool isEqual(const PrinterConfig& other) const override;
};

class TcpPrinterConfig : public PrinterConfig, public TcpSettings {
public:
    std::unique_ptr<PrinterConfig> clone() const override;
    bool sameTarget(const PrinterConfig& other) const override;

private:
    bool isEqual(const PrinterConfig& other) const override;
};

}  // namespace nolta
