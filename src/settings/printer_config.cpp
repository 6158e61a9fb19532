/*
 * Copies and compares printer settings whose real kind is known only at run time. Each kind clones
 * itself, so that nothing is sliced off. Equality runs from the shared members in operator== to
 * isEqual of the left operand's kind, where a failed cast means another kind and so a difference.
 */
#include "settings/printer_config.h"

#include <tuple>

namespace nolta {
namespace {

// The tuple holds references, so nothing is copied. A serial member left out here takes no part in
// equality.
auto tied(const SerialSettings& s)
{
    return std::tie(s.comPort, s.baud, s.comUsb, s.handshake, s.comWriteConst, s.comWriteMult, s.comReadConst,
                    s.comReadMult, s.comReadInter);
}

auto tied(const TcpSettings& s)
{
    return std::tie(s.tcpHost, s.tcpPort, s.tcpConTime, s.tcpReadTime);
}

}  // namespace

std::unique_ptr<PrinterConfig> PrinterConfig::clone() const
{
    return std::make_unique<PrinterConfig>(*this);
}

bool PrinterConfig::operator==(const PrinterConfig& other) const
{
    return epson == other.epson && qrGraphic == other.qrGraphic && test == other.test &&
           infoTimeout == other.infoTimeout && releaseSocket == other.releaseSocket && isEqual(other);
}

void PrinterConfig::assignCommon(const PrinterConfig& other)
{
    // The assignment is the base class's own, so a derived object keeps its port or address. It
    // overwrites canCloseMessage, which is therefore saved first.
    const bool own = canCloseMessage;
    *this = other;
    canCloseMessage = own;
}

std::unique_ptr<PrinterConfig> ComPrinterConfig::clone() const
{
    return std::make_unique<ComPrinterConfig>(*this);
}

bool ComPrinterConfig::sameTarget(const PrinterConfig& other) const
{
    const auto* serial = dynamic_cast<const ComPrinterConfig*>(&other);
    return serial && serial->comPort == comPort;
}

bool ComPrinterConfig::isEqual(const PrinterConfig& other) const
{
    const auto* serial = dynamic_cast<const ComPrinterConfig*>(&other);
    return serial && tied(*serial) == tied(*this);
}

std::unique_ptr<PrinterConfig> TcpPrinterConfig::clone() const
{
    return std::make_unique<TcpPrinterConfig>(*this);
}

bool TcpPrinterConfig::sameTarget(const PrinterConfig& other) const
{
    const auto* tcp = dynamic_cast<const TcpPrinterConfig*>(&other);
    // Hosts are compared as text, so a name and its IP address count as two targets.
    return tcp && tcp->tcpHost == tcpHost && tcp->tcpPort == tcpPort;
}

bool TcpPrinterConfig::isEqual(const PrinterConfig& other) const
{
    const auto* tcp = dynamic_cast<const TcpPrinterConfig*>(&other);
    return tcp && tied(*tcp) == tied(*this);
}

}  // namespace nolta
