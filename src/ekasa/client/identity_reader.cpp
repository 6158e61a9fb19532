/*
 * Turns an IdentityData document into an Identity, from text or from a parsed tree. Required
 * elements are looked for first, then the values go through the setters of the model, which do the
 * checking. So there are two ways to fail: a missing element gives null, a bad value throws out of
 * the setter. A half-filled Identity is never returned.
 */
#include <algorithm>
#include <initializer_list>

#include "ekasa/client/identity.h"
#include "ekasa/client/xml.h"
#include "foundation/errors.h"
#include "platform/code_page.h"

namespace nolta::EKasa {
namespace {

// Asks for presence alone: an empty element counts as there, and its text is left to the setter.
bool holdsAll(pugi::xml_node parent, std::initializer_list<std::string_view> names)
{
    return std::ranges::all_of(names, [&](std::string_view name) { return !findElement(name, parent).empty(); });
}

// The view points into the pugixml document and is good only while that lives unchanged.
std::string_view textOf(std::string_view name, pugi::xml_node parent)
{
    return findElement(name, parent).text().get();
}

/// Tells whether the element has all that an address needs.
bool readAddress(pugi::xml_node element, PhysicalAddress& address)
{
    // Checked before the first setter runs, so an address that lacks one of these stays untouched.
    if (!holdsAll(element, {"Country", "Municipality", "StreetName"}))
        return false;
    address.setCountry(textOf("Country", element));
    address.setMunicipality(textOf("Municipality", element));
    address.setStreetName(textOf("StreetName", element));
    if (const pugi::xml_node number = findElement("BuildingNumber", element))
        address.setBuildingNumber(number.text().get());
    if (const pugi::xml_node number = findElement("PropertyRegistrationNumber", element))
        address.setPropertyRegistrationNumber(number.text().get());
    if (const pugi::xml_node code = findElement("PostalCode", element))
        address.setPostalCode(code.text().get());
    return true;
}

void readTaxpayer(pugi::xml_node data, Identity& identity)
{
    identity.setCorporateBodyFullName(textOf("CorporateBodyFullName", data));
    identity.setDic(textOf("Dic", data));
    // An Ico element that is there but empty is refused by the setter, while an empty IcDph below
    // is skipped and means no VAT payer.
    if (const pugi::xml_node ico = findElement("Ico", data))
        identity.setIco(ico.text().get());
    if (const std::string_view icDph = textOf("IcDph", data); !icDph.empty())
        identity.setIcDph(icDph);
}

/// The shop need not have an address, but half of one gives false.
bool readUnit(pugi::xml_node element, OrganizationUnit& unit)
{
    unit.setCashRegisterType(textOf("CashRegisterType", element));
    unit.setCashRegisterCode(textOf("CashRegisterCode", element));
    if (const std::string_view name = textOf("OrganizationUnitName", element); !name.empty())
        unit.setOrganizationUnitName(name);
    const pugi::xml_node address = findElement("PhysicalAddress", element);
    // No address at all is fine; one that is there must be whole.
    return !address || readAddress(address, unit.physicalAddress());
}

}  // namespace

std::unique_ptr<Identity> parseIdentityData(pugi::xml_node document)
{
    const pugi::xml_node data = findElement("IdentityData", document);
    const pugi::xml_node unit = findElement("OrganizationUnit", data);
    // Only a direct child will do: a deeper address is the shop's.
    const pugi::xml_node address =
        data.find_child([](pugi::xml_node child) { return localName(child) == "PhysicalAddress"; });
    // A missing IdentityData ends here too, as a null node has no address child.
    if (!address || !holdsAll(data, {"CorporateBodyFullName", "Dic"}) ||
        !holdsAll(unit, {"CashRegisterType", "CashRegisterCode"}))
        return nullptr;

    auto identity = std::make_unique<Identity>();
    readTaxpayer(data, *identity);
    // The taxpayer has been read by now, so a bad DIČ throws even when the address lacks its
    // street, which alone would give null. The addresses are judged here, the taxpayer's before
    // the shop's.
    if (!readAddress(address, identity->physicalAddress()) || !readUnit(unit, identity->organizationUnit()))
        return nullptr;
    return identity;
}

std::unique_ptr<Identity> loadIdentity(std::string_view text)
{
    pugi::xml_document document;
    if (!loadXml(document, text))
        throw FmException(kErrXmlNotLoaded, "Xml data sa nepodarilo načíta?"_cp1250);
    return parseIdentityData(document);
}

}  // namespace nolta::EKasa
