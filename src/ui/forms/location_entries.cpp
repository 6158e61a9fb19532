/*
 * Converts between the texts of the form's boxes and a location object. locationOf picks one kind
 * and ignores the boxes of the others; entriesOf fills the boxes of the kind it is given and
 * leaves the rest empty.
 */
#include "ui/forms/location_entries.h"

#include <fmt/core.h>

#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "platform/code_page.h"

namespace nolta::qm3100::ui {
namespace {

// Expects city and street to be filled, which locationOf has checked. An empty optional box skips
// its setter, so that part stays as the constructor left it.
std::unique_ptr<EKasa::Location> readAddress(const LocationEntries& entries)
{
    auto address = std::make_unique<EKasa::PhysicalAddress>();
    address->setMunicipality(entries.city);
    address->setStreetName(entries.street);
    if (!entries.psc.empty())
        address->setPostalCode(entries.psc);
    if (!entries.prn.empty())
        address->setPropertyRegistrationNumberDigits(entries.prn);
    if (!entries.houseNumber.empty())
        address->setBuildingNumber(entries.houseNumber);
    return address;
}

std::string axisText(double axis)
{
    // Fifteen significant digits hide the rounding of a double: 17.1 stays 17.1, where seventeen
    // digits would give 17.100000000000001.
    return fmt::format("{:.15g}", axis);
}

}  // namespace

// A half-filled kind is passed over without a message: X without Y, together with a city and a
// street, gives an address.
std::unique_ptr<EKasa::Location> locationOf(const LocationEntries& entries)
{
    if (!entries.posX.empty() && !entries.posY.empty())
        return std::make_unique<EKasa::Gps>(parseDecimal(entries.posX), parseDecimal(entries.posY));
    if (!entries.city.empty() && !entries.street.empty())
        return readAddress(entries);
    if (!entries.other.empty())
        return std::make_unique<EKasa::Other>(entries.other);
    throw FmException(errc::kInvalidData, "Nie su vyplnené potrebné údaje"_cp1250);
}

LocationEntries entriesOf(const EKasa::Location& location)
{
    if (const auto* address = dynamic_cast<const EKasa::Address*>(&location)) {
        return {.city = address->municipality(),
                .street = address->streetName(),
                .houseNumber = address->buildingNumber(),
                .psc = address->postalCode(),
                .prn = address->propertyRegistrationNumber()};
    }
    if (const auto* gps = dynamic_cast<const EKasa::Gps*>(&location))
        return {.posX = axisText(gps->axisX()), .posY = axisText(gps->axisY())};
    // The cast to a reference throws std::bad_cast if the location is of yet another kind.
    return {.other = dynamic_cast<const EKasa::Other&>(location).text()};
}

}  // namespace nolta::qm3100::ui
