/*
 * Lays out the header in a fixed order: names, the seat's address, the shop's address, a block for
 * a portable register, then the register's code and tax numbers. Lines pass through a builder that
 * drops an empty one, so a missing unit name or country leaves no gap. The two address helpers
 * always put in a space and so never yield an empty line, which is why the shop's block has a
 * check of its own.
 */
#include "ekasa/client/receipt_header.h"

#include <fmt/format.h>

namespace nolta::EKasa {
namespace {

/// Appends lines to a text, leaving out the empty ones.
class PrintTextBuilder {
public:
    explicit PrintTextBuilder(std::string& target) : target_(target) {}

    PrintTextBuilder& operator<<(std::string_view line)
    {
        if (!line.empty())
            target_.append(line).append("\r\n");
        return *this;
    }

private:
    std::string& target_;
};

std::string streetLine(const Address& address)
{
    // The slash stands only between two numbers: 12 and 5 give "12/5", while with either one
    // missing a space takes its place.
    const bool bothNumbers = !address.propertyRegistrationNumber().empty() && !address.buildingNumber().empty();
    return fmt::format("{} {}{}{}", address.streetName(), address.propertyRegistrationNumber(), bothNumbers ? '/' : ' ',
                       address.buildingNumber());
}

std::string postalLine(const Address& address)
{
    return address.postalCode() + " " + address.municipality();
}

std::string labelledIfAny(const char* label, const std::string& value)
{
    return value.empty() ? "" : label + value;
}

}  // namespace

std::string receiptHeaderText(const Identity& identity)
{
    const OrganizationUnit& unit = identity.organizationUnit();
    const PhysicalAddress& seat = identity.physicalAddress();
    const PhysicalAddress& shop = unit.physicalAddress();
    const std::string rule(40, '-');

    std::string text;
    PrintTextBuilder lines(text);
    lines << unit.organizationUnitName() << identity.corporateBodyFullName();
    lines << streetLine(seat) << postalLine(seat) << seat.country();
    if (!shop.streetName().empty())
        lines << "Prevádzka" << streetLine(shop) << postalLine(shop);
    if (identity.isPortable())
        lines << rule << "Prenosná pokladnica" << rule;
    // The label brings its own two leading spaces, so without an IČO the line ends right after the
    // code.
    lines << "KP: " + unit.cashRegisterCode() + labelledIfAny("  IČO: ", identity.ico());
    lines << "DIČ: " + identity.dic() + labelledIfAny("  IČ DPH: ", identity.icDph());
    return text;
}

}  // namespace nolta::EKasa
